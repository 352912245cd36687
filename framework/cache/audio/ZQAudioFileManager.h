#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The courseware audio cache: audio files of the lessons kept in the caches
// folder, found again by their URL. The classroom context owns one and hands
// the classroom's audio requests to it.
class ZQAudioFileManager {
public:
    virtual ~ZQAudioFileManager() = default;

    // Queues a download of the file unless a valid copy is cached.
    virtual void downLoadAudioUrl(const QString& url) = 0;
    // downLoadAudioUrl for each URL, in order.
    virtual void downLoadArray(const QStringList& urls) = 0;
    // The local path of the cached file for the URL, only when the file exists.
    virtual std::optional<QString> filePathSearchByAudioUrl(const QString& url) const = 0;
    // Cancels every running download and forgets them.
    virtual void clearAllDownLoad() = 0;
};
