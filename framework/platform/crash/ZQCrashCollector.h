#pragma once

#include <QString>

// Where the crash capture keeps its files inside the application's cache
// folder, and the collection of the reports into one zip there. The crash
// folder "ZQCrash" holds the marker, the zip "reports.zip" and the folder
// "reports" of one report per crashed run.
namespace ZQCrashCollector {

QString crashFolder(const QString& cacheFolder);
QString reportFolder(const QString& cacheFolder);
QString markerPath(const QString& cacheFolder);
QString zipPath(const QString& cacheFolder);

// Packs every report into the zip, replacing an earlier one, and answers its
// path; empty when there is no report or the zip cannot be written. The
// reports stay: they go only once an upload of them succeeded.
QString collect(const QString& cacheFolder);

} // namespace ZQCrashCollector
