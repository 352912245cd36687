#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Zip files of crash reports, through minizip.
namespace ZQCrashArchive {

// Writes the files, deflated, under their file names; the zip appears whole or
// not at all.
bool create(const QString& zipPath, const QStringList& files);
// The names of the zip's entries; nothing when it is no readable zip.
std::optional<QStringList> entries(const QString& zipPath);

} // namespace ZQCrashArchive
