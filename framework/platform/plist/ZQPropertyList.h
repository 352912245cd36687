#pragma once

#include <QString>
#include <QVariant>

// Property-list files through libplist: XML or binary on reading, XML on
// writing. Integers come back as qint64, dictionaries as QVariantMap and
// arrays as QVariantList; a missing, empty or unreadable file gives an invalid
// value, and so does one whose arrays and dictionaries nest deeper than
// MaxNesting levels, or a binary one whose shared values would be read as
// more than MaxNodes values.
namespace ZQPropertyList {

constexpr int MaxNesting = 256;
constexpr quint64 MaxNodes = 1000000;

QVariant read(const QString& path);
// Written whole through a temporary file, so a reader never sees half of it.
bool write(const QString& path, const QVariantMap& dictionary);

} // namespace ZQPropertyList
