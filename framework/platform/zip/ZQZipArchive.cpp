/*
 * Writes, lists and unpacks zip files through minizip. Creation builds the archive beside its
 * target under a temporary name and renames it once complete. Unpacking walks the central
 * directory twice: the first pass checks every entry and adds up the declared sizes, the second
 * makes folders and extracts files using the entries recorded by the first. Failures on that path
 * carry a reason text up to the caller.
 */
#include "ZQZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

namespace {

// Reads the whole file into memory and stores it under its bare file name, without its folder.
bool addFile(zipFile zip, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QDateTime modified = QFileInfo(path).lastModified();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(modified.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(modified.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(modified.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(modified.date().day());
    // QDate counts months from 1 and minizip from 0, so January is stored as 0.
    info.tmz_date.tm_mon = static_cast<uInt>(modified.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(modified.date().year());
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffLL) != ZIP_OK)
        return false;
    const bool written =
        zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close comes first in the condition so that the entry is closed even when the write
    // failed.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// An archive open for reading, closed when it goes.
class Reader {
public:
    explicit Reader(const QString& path)
        : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Reader() {
        if (m_zip)
            unzClose(m_zip);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // Null when the archive could not be opened, so callers test it before use.
    unzFile handle() const { return m_zip; }

private:
    unzFile m_zip;
};

struct Entry {
    QString name;
    bool directory = false;
    qint64 size = 0;
};

// The entry's name and kind, or the reason it is refused.
std::optional<Entry> readEntry(unzFile zip, QString* error) {
    char name[4096];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
        *error = QStringLiteral("unreadable entry");
        return std::nullopt;
    }
    Entry entry{QString::fromUtf8(name), false, qint64(info.uncompressed_size)};
    if (info.size_filename >= sizeof(name)) {
        *error = QStringLiteral("entry name too long");
        return std::nullopt;
    }
    // Bit 0 of the general purpose flag marks an encrypted entry.
    if (info.flag & 1) {
        *error = QStringLiteral("encrypted entry %1").arg(entry.name);
        return std::nullopt;
    }
    // Unix archivers keep the file's mode in the high half of the external attributes.
    constexpr uLong madeOnUnix = 3;
    // For a symbolic link the attributes may be 0xA1FF0000: the shift gives 0xA1FF and the mask
    // leaves 0xA000, which is neither a regular file nor a folder. A mode of 0 means no type was
    // recorded and is let through.
    const uLong mode = (info.external_fa >> 16) & S_IFMT;
    if ((info.version >> 8) == madeOnUnix && mode != 0 && mode != S_IFREG && mode != S_IFDIR) {
        *error = QStringLiteral("entry %1 is a link or a special file").arg(entry.name);
        return std::nullopt;
    }
    entry.directory = entry.name.endsWith(QLatin1Char('/')) || mode == S_IFDIR;
    if (entry.name.isEmpty() || entry.name.startsWith(QLatin1Char('/')) ||
        entry.name.startsWith(QLatin1Char('\\'))) {
        *error = QStringLiteral("entry %1 has an absolute name").arg(entry.name);
        return std::nullopt;
    }
    // Both separators split the name, so "a\..\b" is caught as well as "a/../b". Only a whole part
    // counts: "a..b" passes.
    for (const QString& part : entry.name.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (part == QLatin1String("..")) {
            *error = QStringLiteral("entry %1 climbs out of the folder").arg(entry.name);
            return std::nullopt;
        }
    }
    return entry;
}

bool extractCurrent(unzFile zip, const QString& path, qint64 declared, QString* error) {
    QFile out(path);
    // The target is opened, and so truncated, only after the entry itself could be opened.
    if (unzOpenCurrentFile(zip) != UNZ_OK || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        unzCloseCurrentFile(zip);
        return false;
    }
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    int read = 0;
    qint64 written = 0;
    while ((read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        written += read;
        // Tested before the write, so the file on disk never grows past the size counted against
        // the limits, even when the data unpacks to more.
        if (written > declared) {
            *error = QStringLiteral("%1 is longer than the archive says").arg(path);
            unzCloseCurrentFile(zip);
            return false;
        }
        if (out.write(buffer.constData(), read) != read) {
            *error = QStringLiteral("cannot write %1").arg(path);
            unzCloseCurrentFile(zip);
            return false;
        }
    }
    // Closing after the whole entry was read compares its CRC.
    const int closed = unzCloseCurrentFile(zip);
    // A negative count is a read or decompression error, while zero is the normal end of the
    // entry.
    if (read < 0 || closed != UNZ_OK) {
        *error = closed == UNZ_CRCERROR ? QStringLiteral("CRC error in %1").arg(path)
                                        : QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // The last bytes may still wait in the file's buffer.
    if (!out.flush()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool ZQZipArchive::create(const QString& zipPath, const QStringList& files) {
    const QString partPath = zipPath + QStringLiteral(".part");
    // A leftover from an interrupted run is cleared before the new archive is begun.
    QFile::remove(partPath);
    const QByteArray encoded = QFile::encodeName(partPath);
    zipFile zip = zipOpen64(encoded.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // The call stands left of the && so that every file is tried even after one has failed; a
    // single failure still discards the archive.
    for (const QString& path : files)
        ok = addFile(zip, path) && ok;
    // Closing writes the central directory and releases the file, so it runs whatever happened
    // before and its result counts too.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(partPath);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old archive has to go first.
    QFile::remove(zipPath);
    return QFile::rename(partPath, zipPath);
}

std::optional<QStringList> ZQZipArchive::entries(const QString& zipPath) {
    Reader reader(zipPath);
    unzFile zip = reader.handle();
    if (!zip)
        return std::nullopt;
    QStringList names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::nullopt;
        names.append(QString::fromUtf8(name));
    }
    return names;
}

std::optional<QStringList> ZQZipArchive::unzip(const QString& zipPath, const QString& folder,
                                               const UnzipLimits& limits, QString* error) {
    QString reason;
    // Stores the reason only when the caller asked for one, and gives the empty result to return.
    const auto fail = [&](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Reader reader(zipPath);
    unzFile zip = reader.handle();
    if (!zip)
        return fail(QStringLiteral("not a zip archive"));
    // Every entry is looked at before the first byte is written.
    QList<Entry> entries;
    qint64 declared = 0;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // Tested before the entry is added: with a limit of 2, two entries pass and the third is
        // refused.
        if (entries.size() >= limits.maxEntries)
            return fail(QStringLiteral("more than %1 entries").arg(limits.maxEntries));
        std::optional<Entry> entry = readEntry(zip, &reason);
        if (!entry)
            return fail(reason);
        // Comparing with what remains avoids overflowing the sum. With a limit of 100 and 70
        // declared so far, an entry of 40 exceeds the remaining 30. A negative size is a 64-bit
        // value too large for qint64.
        if (entry->size < 0 || entry->size > limits.maxBytes - declared)
            return fail(QStringLiteral("more than %1 bytes to unpack").arg(limits.maxBytes));
        declared += entry->size;
        entries.append(*entry);
    }
    // The loop also stops on a read error, and only this status says that the list was walked to
    // its end.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail(QStringLiteral("broken central directory"));

    const QDir root(folder);
    QStringList written;
    int index = 0;
    // Both passes follow the directory's order, so the index must advance with every entry,
    // including the folders that are skipped by continue.
    for (status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip), ++index) {
        const Entry& entry = entries.at(index);
        // Turns "a//b/./c" into "a/b/c". Absolute names and ".." parts were refused in the first
        // pass, so the joined path stays below the root.
        const QString relative = QDir::cleanPath(entry.name);
        const QString path = root.filePath(relative);
        if (entry.directory) {
            if (!QDir().mkpath(path))
                return fail(QStringLiteral("cannot make folder %1").arg(relative));
            continue;
        }
        // Archives may hold "a/b.txt" without an entry for "a/", so the parent folder is made
        // here.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot make the folder of %1").arg(relative));
        if (!extractCurrent(zip, path, entry.size, &reason))
            return fail(reason);
        // A name that occurs twice is overwritten on disk and listed once, at its last position:
        // a, b, a gives b, a.
        written.removeAll(relative);
        written.append(relative);
    }
    return written;
}
