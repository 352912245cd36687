#include "ZQCrashArchive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <unzip.h>
#include <zip.h>

namespace {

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
    info.tmz_date.tm_mon = static_cast<uInt>(modified.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(modified.date().year());
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffLL) != ZIP_OK)
        return false;
    const bool written =
        zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

} // namespace

bool ZQCrashArchive::create(const QString& zipPath, const QStringList& files) {
    const QString partPath = zipPath + QStringLiteral(".part");
    QFile::remove(partPath);
    const QByteArray encoded = QFile::encodeName(partPath);
    zipFile zip = zipOpen64(encoded.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const QString& path : files)
        ok = addFile(zip, path) && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(partPath);
        return false;
    }
    QFile::remove(zipPath);
    return QFile::rename(partPath, zipPath);
}

std::optional<QStringList> ZQCrashArchive::entries(const QString& zipPath) {
    const QByteArray encoded = QFile::encodeName(zipPath);
    unzFile zip = unzOpen64(encoded.constData());
    if (!zip)
        return std::nullopt;
    QStringList names;
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        names.append(QString::fromUtf8(name));
    }
    unzClose(zip);
    return ok ? std::optional<QStringList>(names) : std::nullopt;
}
