#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class ZQQosSink;
class ZQWebDataHelper;

// The folders of the courseware cache and of the log files, and the placing
// of downloaded files in the cache: plain files are moved in, archives
// unpacked, and each placed file is recorded in the web-cache index. Nothing
// is placed outside the cache data folder.
class ZQFileManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* DownloadFolderName = "WebCacheDownloadTmp";
    static constexpr const char* LogsFolderName = "zqmathlogs";
    // What one archive may unpack to; courseware packages stay far below.
    static constexpr qint64 MaxUnzippedBytes = qint64(1) << 30;
    static constexpr qint64 MaxUnzippedEntries = 20000;

    // The user's caches folder, or the temporary folder when there is none.
    static QString cachesDirectory();
    // "ZQWebCache" in the caches folder. Not created here.
    static QString dataDirectory();
    // The log folder: "zqmathlogs" in the caches folder, or in the temporary
    // folder when there is none. Not created here.
    static QString logsPath();
    // Yes when something exists at the path; otherwise whether the folder
    // could be made, with the folders above it.
    static bool createDirectoryAt(const QString& path);
    static bool isDirectory(const QString& path);

    // The folders are the index's: its data folder, and "WebCacheDownloadTmp"
    // beside it.
    ZQFileManager(ZQWebDataHelper& index, ZQQosSink& qos, QObject* parent = nullptr);

    QString dataPath() const;
    QString downloadTemporaryPath() const;
    ZQWebDataHelper& index() const { return m_index; }

    // Unpacked in the background when `decompress`, else moved at once.
    // `done` (optional) runs on the main thread with whether the file was placed.
    using Done = std::function<void(bool placed)>;
    void saveFileAt(const QString& file, const QString& relativePath, bool decompress = false,
                    Done done = {});
    // Places a downloaded plain file at the relative path of the data folder
    // and records it. An existing file there stays and only has its expiry
    // refreshed; the download is deleted then, and when it cannot be moved.
    bool moveFileAt(const QString& file, const QString& relativePath);
    // Unpacks the archive in the background into a folder of its own inside
    // the data folder; only when every entry came out whole and every one
    // found its place are they placed and recorded, and the archive itself is
    // placed at its relative path. An archive that declares more than
    // MaxUnzippedEntries entries, or more bytes than MaxUnzippedBytes or the
    // disk's free space, is not unpacked. Otherwise nothing is placed,
    // "UNZIP_ERROR" is recorded and the archive stays where it is. Answers
    // yes at once.
    bool unzipFileAt(const QString& file, const QString& relativePath, Done done = {});

    void updateWebCacheDBInfoWithFilePath(const QString& fullPath, const QString& relativePath);
    std::optional<QString> filePathWithUrl(const QUrl& url);
    std::optional<QString> filePathWithLocalSubPath(const QString& subPath);
    // Removes the download and data folders with everything in them, clears
    // the index table and records "CLEAR_SUCCESS".
    void clearWebCache();

private:
    void recordResourceEvent(const QString& kind, const QJsonObject& params = {});

    ZQWebDataHelper& m_index;
    ZQQosSink& m_qos;
};
