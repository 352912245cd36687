#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Zip files through minizip: written for the crash reports, read and
// unpacked for the downloaded courseware.
namespace ZQZipArchive {

// Writes the files, deflated, under their file names; the zip appears whole or
// not at all.
bool create(const QString& zipPath, const QStringList& files);
// The names of the zip's entries; nothing when it is no readable zip.
std::optional<QStringList> entries(const QString& zipPath);

// Unpacks every entry into the folder (which must exist), overwriting, each
// file's content checked against its CRC. An archive that holds an entry
// that would land outside the folder (an absolute name, a ".." part), a
// symbolic link or another special file, or an encrypted entry, is refused
// before anything is written. Gives the paths of the files written, relative
// to the folder and in the archive's order; on any failure nothing, with the
// reason in `error`, and what was written so far stays for the caller to
// remove.
std::optional<QStringList> unzip(const QString& zipPath, const QString& folder, QString* error = nullptr);

} // namespace ZQZipArchive
