#pragma once

#include <QString>
#include <QVariant>

// Property-list files through libplist: XML or binary on reading, XML on
// writing. Integers come back as qint64, dictionaries as QVariantMap and
// arrays as QVariantList; a missing, empty or unreadable file gives an invalid
// value.
namespace ZQPropertyList {

QVariant read(const QString& path);
// Written whole through a temporary file, so a reader never sees half of it.
bool write(const QString& path, const QVariantMap& dictionary);

} // namespace ZQPropertyList
