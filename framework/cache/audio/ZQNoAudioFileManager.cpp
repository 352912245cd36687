/*
 * Keeps and downloads nothing: a request ends in a log line, a list passes through the single-URL
 * method, and every lookup comes back empty.
 */
#include "ZQNoAudioFileManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioCache, "tandeo.audiocache")

void ZQNoAudioFileManager::downLoadAudioUrl(const QString& url) {
    qCInfo(lcAudioCache) << "audio not cached, plays from its URL:" << url;
}

void ZQNoAudioFileManager::downLoadArray(const QStringList& urls) {
    for (const QString& url : urls)
        downLoadAudioUrl(url);
}

std::optional<QString> ZQNoAudioFileManager::filePathSearchByAudioUrl(const QString&) const {
    return std::nullopt;
}
