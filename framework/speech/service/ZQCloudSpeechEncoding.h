#pragma once

#include <QString>
#include <QVariantMap>

// The text encodings the speech service's calls share.
namespace ZQCloudSpeech {

// The text percent-encoded in UTF-8: every byte but letters, digits and
// "-", ".", "_", "~" becomes %XX.
QString urlEncodedString(const QString& text);

// "key=value" pairs joined by "&", keys and text values URL-encoded, numbers
// in decimal and flags as 1 or 0; lists and maps as their compact JSON text,
// URL-encoded. Empty for an empty map.
QString urlEncodedKeyValueString(const QVariantMap& dictionary);

// The map as compact JSON text.
QString jsonEncodedKeyValueString(const QVariantMap& dictionary);

} // namespace ZQCloudSpeech
