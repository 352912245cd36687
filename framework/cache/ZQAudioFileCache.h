#pragma once

#include "cache/audio/ZQAudioFileManager.h"
#include "platform/threading/ZQClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

struct ZQCachePartFile;
class QNetworkAccessManager;
class QNetworkReply;
class ZQFileManager;
class ZQQosSink;

// The courseware audio cache: lesson audio files downloaded once into a folder
// of their own in the caches folder and played from disk afterwards, for
// seven days after their download. The index "audioFile.plist" (an XML
// property list) maps the MD5 of each URL's path to its entry {"url",
// "fileName", "filePath", "fileInfo", "createTime"}; it is rewritten whole on
// every change. A file the web cache holds for the URL is preferred.
//
// Every file is named by its index key plus the extension the response
// suggests, so two lessons' "audio.mp3" never share one file, and the
// clean-up deletes only regular files inside the audio folder. Used on the
// main thread.
class ZQAudioFileCache : public QObject, public ZQAudioFileManager {
    Q_OBJECT
public:
    static constexpr const char* FolderName = "ZQAudioCache";
    static constexpr const char* IndexFileName = "audioFile.plist";
    static constexpr qint64 LifetimeSeconds = 604800;
    using Clock = ZQClock;

    struct Places {
        // The index file.
        QString plistPath;
        // The folder of the audio files.
        QString cachesPath;
        // "audioFile.plist" beside the database, "ZQAudioCache" in the caches folder.
        static Places standard();
    };

    // Loads the index and removes the entries (and files) that expired or
    // whose file is gone.
    ZQAudioFileCache(ZQFileManager& webCache, ZQQosSink& qos, Places places = Places::standard(),
                     Clock clock = &systemClock);
    ~ZQAudioFileCache() override;

    static qint64 systemClock();
    // The index key of a URL: the MD5 of its decoded path; empty for a text
    // that is no absolute URL.
    static QString keyOf(const QString& url);

    // ZQAudioFileManager
    void downLoadAudioUrl(const QString& url) override;
    void downLoadArray(const QStringList& urls) override;
    std::optional<QString> filePathSearchByAudioUrl(const QString& url) const override;
    void clearAllDownLoad() override;

    QVariantMap plistDic() const { return m_plistDic; }
    QString plistPath() const { return m_places.plistPath; }
    QString cachesPath() const { return m_places.cachesPath; }
    // Downloads started and not ended.
    int runningDownloads() const;

    bool isExpireByFileDic(const QVariantMap& entry) const;
    bool isValidByFileDic(const QVariantMap& entry) const;
    qint64 getNowTime() const;

Q_SIGNALS:
    // A download ended; `recorded` tells whether its file joined the index.
    void downloadEnded(const QString& url, bool recorded);

private:
    void initForFileMap();
    void initForCachesFilePath();
    void checkFile();
    void deleteFileDic(const QString& key, const QVariantMap& entry);
    void queueAddDownUrl(const QString& url);
    void finishDownload(QNetworkReply* reply, const QString& url, const QString& key,
                        const std::shared_ptr<ZQCachePartFile>& part);
    void writeToPlistFileWithUrl(const QString& url, const QString& fileName, const QString& filePath,
                                 const QVariantMap& fileInfo);
    void writeIndex();
    QNetworkAccessManager& sessionManager();

    ZQFileManager& m_webCache;
    ZQQosSink& m_qos;
    const Places m_places;
    Clock m_clock;
    QVariantMap m_plistDic;
    QNetworkAccessManager* m_session = nullptr;
    QList<QPointer<QNetworkReply>> m_table;
};
