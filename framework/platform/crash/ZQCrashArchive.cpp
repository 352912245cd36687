/*
 * Forwards both calls unchanged to ZQZipArchive and hands its results back as they come.
 */
#include "ZQCrashArchive.h"

#include "platform/zip/ZQZipArchive.h"

bool ZQCrashArchive::create(const QString& zipPath, const QStringList& files) {
    return ZQZipArchive::create(zipPath, files);
}

std::optional<QStringList> ZQCrashArchive::entries(const QString& zipPath) {
    return ZQZipArchive::entries(zipPath);
}
