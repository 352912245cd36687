#pragma once

#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

// Zip files through minizip: written for the crash reports, read and
// unpacked for the downloaded courseware.
namespace ZQZipArchive {

// Writes the files, deflated, under their file names; the zip appears whole or
// not at all.
bool create(const QString& zipPath, const QStringList& files);
// The names of the zip's entries; nothing when it is no readable zip.
std::optional<QStringList> entries(const QString& zipPath);

// How much an archive may hold to be unpacked.
struct UnzipLimits {
    // The sum of the entries' sizes as the archive declares them.
    qint64 maxBytes = std::numeric_limits<qint64>::max();
    qint64 maxEntries = std::numeric_limits<qint64>::max();
};

// Unpacks every entry into the folder (which must exist), overwriting, each
// file's content checked against its CRC and cut off at its declared size. An
// archive that holds an entry that would land outside the folder (an absolute
// name, a ".." part), a symbolic link or another special file, or an
// encrypted entry, or that declares more entries or bytes than the limits, is
// refused before anything is written. Gives the paths of the files written,
// relative to the folder and in the archive's order; on any failure nothing,
// with the reason in `error`, and what was written so far stays for the
// caller to remove.
std::optional<QStringList> unzip(const QString& zipPath, const QString& folder, const UnzipLimits& limits,
                                 QString* error = nullptr);

} // namespace ZQZipArchive
