/*
 * Derives the crash paths from the cache folder, so that whoever asks gets the same places, and
 * packs the reports found there into one zip. An empty answer from collect covers a refused
 * folder, no reports and a failed write alike; only the last is logged.
 */
#include "ZQCrashCollector.h"

#include "ZQCrashArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCrashCollector, "tandeo.crash.collector")

QString ZQCrashCollector::crashFolder(const QString& cacheFolder) {
    return QDir(cacheFolder).filePath(QStringLiteral("ZQCrash"));
}

QString ZQCrashCollector::reportFolder(const QString& cacheFolder) {
    return QDir(crashFolder(cacheFolder)).filePath(QStringLiteral("reports"));
}

QString ZQCrashCollector::markerPath(const QString& cacheFolder) {
    return QDir(crashFolder(cacheFolder)).filePath(QStringLiteral("crashed.marker"));
}

QString ZQCrashCollector::zipPath(const QString& cacheFolder) {
    return QDir(crashFolder(cacheFolder)).filePath(QStringLiteral("reports.zip"));
}

QString ZQCrashCollector::collect(const QString& cacheFolder) {
    // A relative folder would depend on the working directory, so it is refused.
    if (cacheFolder.isEmpty() || !QFileInfo(cacheFolder).isAbsolute())
        return {};
    QStringList reports;
    // The reporter's file names begin with their UTC time, so sorting by name puts the oldest
    // first; symbolic links are left out.
    const QFileInfoList found =
        QDir(reportFolder(cacheFolder))
            .entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& report : found)
        reports.append(report.absoluteFilePath());
    if (reports.isEmpty())
        return {};
    const QString zip = zipPath(cacheFolder);
    if (!ZQCrashArchive::create(zip, reports)) {
        qCWarning(lcCrashCollector) << "cannot write the crash zip" << zip;
        return {};
    }
    return zip;
}
