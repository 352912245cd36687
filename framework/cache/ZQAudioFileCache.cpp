/*
 * Downloads audio files into a folder and keeps a property list index of them, so that a URL can
 * later be answered with a local path. Construction reads the index, makes the folder and drops
 * entries that are too old or whose file is gone. A download streams into a temporary part file,
 * is renamed to its final name once complete, and only then gets its index entry; the map in
 * memory is written out after each change. Lookups ask the web cache first and this index second.
 * The public calls assert the main thread, which is what guards the shared map and the list of
 * replies.
 */
#include "ZQAudioFileCache.h"

#include "ZQFileManager.h"
#include "ZQSuggestedFileName.h"
#include "cache/ZQCachePartFile.h"
#include "cache/download/ZQCDWebAddress.h"
#include "network/database/DatabaseManager.h"
#include "network/qos/ZQQosSink.h"
#include "platform/plist/ZQPropertyList.h"
#include "platform/threading/ZQThreadCheck.h"
#include "ui/ZQStringHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>

Q_LOGGING_CATEGORY(lcAudioFileCache, "tandeo.cache.audio")

namespace {
// These names are the stored format of an index entry. An entry saved under another name for the
// path would read as having no file and be dropped at the next check.
const QString kUrl = QStringLiteral("url");
const QString kFileName = QStringLiteral("fileName");
const QString kFilePath = QStringLiteral("filePath");
const QString kFileInfo = QStringLiteral("fileInfo");
const QString kCreateTime = QStringLiteral("createTime");
} // namespace

ZQAudioFileCache::Places ZQAudioFileCache::Places::standard() {
    return {QDir(DatabaseManager::standardDirectory()).filePath(QLatin1String(IndexFileName)),
            QDir(ZQFileManager::cachesDirectory()).filePath(QLatin1String(FolderName))};
}

ZQAudioFileCache::ZQAudioFileCache(ZQFileManager& webCache, ZQQosSink& qos, Places places, Clock clock)
    : m_webCache(webCache)
    , m_qos(qos)
    , m_places{QDir::cleanPath(places.plistPath), QDir::cleanPath(places.cachesPath)}
    , m_clock(std::move(clock)) {
    // The order matters: the check works on the map read first. The paths are cleaned above
    // because deleteFileDic compares folders as plain strings.
    initForFileMap();
    initForCachesFilePath();
    checkFile();
}

ZQAudioFileCache::~ZQAudioFileCache() {
    // Downloads still running end without touching the index.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_table)) {
        // A reply may already have been deleted, which leaves its QPointer null.
        if (reply)
            reply->disconnect(this);
    }
}

qint64 ZQAudioFileCache::systemClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The key is the MD5 of the decoded path alone, so host and query do not count: /a/1.mp3?v=1 and
// /a/1.mp3?v=2 share one entry and one file. An invalid or relative URL gives an empty key.
QString ZQAudioFileCache::keyOf(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return QString();
    return MD5::md5(parsed.path(QUrl::FullyDecoded));
}

// Whole seconds, the unit of the stored creation time; 1999 ms gives 1.
qint64 ZQAudioFileCache::getNowTime() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_clock() / 1000;
}

void ZQAudioFileCache::initForFileMap() {
    if (!QFileInfo::exists(m_places.plistPath)) {
        QDir().mkpath(QFileInfo(m_places.plistPath).absolutePath());
        QFile(m_places.plistPath).open(QIODevice::WriteOnly);
    }
    // Anything but a map at the top, such as the empty file just created, starts an empty index.
    const QVariant read = ZQPropertyList::read(m_places.plistPath);
    m_plistDic = read.typeId() == QMetaType::QVariantMap ? read.toMap() : QVariantMap();
}

void ZQAudioFileCache::initForCachesFilePath() {
    if (!QFileInfo::exists(m_places.cachesPath))
        QDir().mkpath(m_places.cachesPath);
}

void ZQAudioFileCache::checkFile() {
    // The loop runs over a copy because deleteFileDic removes from the member map.
    const QVariantMap snapshot = m_plistDic;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        // A value that is no entry is dropped like an expired one.
        const QVariantMap entry = it.value().toMap();
        if (isExpireByFileDic(entry) || !isValidByFileDic(entry))
            deleteFileDic(it.key(), entry);
    }
}

bool ZQAudioFileCache::isExpireByFileDic(const QVariantMap& entry) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const qint64 now = getNowTime();
    const qint64 created = entry.value(kCreateTime).toLongLong();
    // A creation time in the future, as after the clock was set back, counts as expired. The limit
    // itself is expired too: an entry made at second 1000 goes at 1000 + LifetimeSeconds.
    return created > now || now - created >= LifetimeSeconds;
}

bool ZQAudioFileCache::isValidByFileDic(const QVariantMap& entry) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QString path = entry.value(kFilePath).toString();
    return !entry.isEmpty() && !path.isEmpty() && QFileInfo::exists(path);
}

void ZQAudioFileCache::deleteFileDic(const QString& key, const QVariantMap& entry) {
    if (m_plistDic.remove(key) > 0)
        writeIndex();
    // Only a regular file of the audio folder is ours to delete; whatever
    // else an entry names stays.
    const QFileInfo file(entry.value(kFilePath).toString());
    // isFile() follows links, hence the separate link test. The parent folder must match exactly,
    // so files in subfolders stay as well.
    if (file.isFile() && !file.isSymLink() && QDir::cleanPath(file.absolutePath()) == m_places.cachesPath)
        QFile::remove(file.absoluteFilePath());
}

void ZQAudioFileCache::downLoadArray(const QStringList& urls) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const QString& url : urls)
        downLoadAudioUrl(url);
}

void ZQAudioFileCache::downLoadAudioUrl(const QString& url) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QString key = keyOf(url);
    if (key.isEmpty() || !ZQCDWebAddress::isFetchable(QUrl(url, QUrl::StrictMode)))
        return;
    // An entry whose file has vanished does not count, so the audio is fetched again. Age is not
    // looked at here.
    const QVariant entry = m_plistDic.value(key);
    if (entry.isValid() && isValidByFileDic(entry.toMap()))
        return;
    queueAddDownUrl(url);
}

std::optional<QString> ZQAudioFileCache::filePathSearchByAudioUrl(const QString& url) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return std::nullopt;
    if (std::optional<QString> cached = m_webCache.filePathWithUrl(parsed))
        return cached;
    const QVariantMap entry = m_plistDic.value(keyOf(url)).toMap();
    if (!isValidByFileDic(entry))
        return std::nullopt;
    return entry.value(kFilePath).toString();
}

void ZQAudioFileCache::clearAllDownLoad() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // abort() emits finished at once, and finishDownload then edits m_table, so the loop needs its
    // own copy. Each aborted download ends through the failure path, with its event and
    // downloadEnded(url, false).
    const QList<QPointer<QNetworkReply>> running = m_table;
    m_table.clear();
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply)
            reply->abort();
    }
}

int ZQAudioFileCache::runningDownloads() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    int running = 0;
    for (const QPointer<QNetworkReply>& reply : m_table)
        running += reply && reply->isRunning();
    return running;
}

QNetworkAccessManager& ZQAudioFileCache::sessionManager() {
    if (!m_session)
        m_session = new QNetworkAccessManager(this);
    return *m_session;
}

// The part file lies in the cache folder itself, so the final rename stays within one file system.
// Both lambdas share ownership of it, which keeps it open until the reply's connections are gone.
void ZQAudioFileCache::queueAddDownUrl(const QString& url) {
    const QString key = keyOf(url);
    // The body goes to a file of this download's own as it arrives.
    auto part =
        std::make_shared<ZQCachePartFile>(QDir(m_places.cachesPath).filePath(QStringLiteral("XXXXXX.part")));
    if (!part->file.open()) {
        qCWarning(lcAudioFileCache) << "cannot make a file for the download of" << url;
        return;
    }
    QNetworkReply* reply = sessionManager().get(QNetworkRequest(QUrl(url)));
    m_table.append(reply);
    connect(reply, &QNetworkReply::readyRead, this, [reply, part] {
        // A failed write aborts the reply, which leads straight into finishDownload and its
        // cleanup.
        if (!part->append(reply->readAll()))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, url, key, part] { finishDownload(reply, url, key, part); });
}

void ZQAudioFileCache::finishDownload(QNetworkReply* reply, const QString& url, const QString& key,
                                      const std::shared_ptr<ZQCachePartFile>& part) {
    // This runs inside the reply's own signal, so the reply may only be deleted later.
    reply->deleteLater();
    m_table.removeAll(reply);
    m_table.removeAll(nullptr);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is no audio file: only a 2xx answer is kept, and only
    // when every byte of it reached the disk.
    const bool answered = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    // Takes the bytes that came after the last readyRead, then flushes, so that the file is
    // complete before it gets its final name.
    if (!answered || !part->append(reply->readAll()) || !part->file.flush()) {
        if (part->failed)
            qCWarning(lcAudioFileCache)
                << "cannot write the download of" << url << ":" << part->file.errorString();
        part->file.remove();
        m_qos.recordClassEvent(QStringLiteral("PPT_AUDIO_CACHE_FAIL"),
                               {{QStringLiteral("extra"), QJsonObject{{kUrl, url}}}});
        emit downloadEnded(url, false);
        return;
    }
    // The extension comes from the name the reply suggests: key ab12 with mp3 becomes ab12.mp3,
    // without one plain ab12.
    const QString extension = ZQSuggestedFileName::plainExtension(ZQSuggestedFileName::of(*reply));
    const QString path =
        QDir(m_places.cachesPath).filePath(extension.isEmpty() ? key : key + QLatin1Char('.') + extension);
    // rename() replaces a file of an earlier download in one step.
    const bool moved = std::rename(QFile::encodeName(part->file.fileName()).constData(),
                                   QFile::encodeName(path).constData()) == 0;
    if (moved) {
        // The temporary name no longer exists after the rename, so the object has nothing left to
        // remove.
        part->file.setAutoRemove(false);
    } else {
        qCWarning(lcAudioFileCache) << "cannot keep the download of" << url;
        part->file.remove();
    }
    writeToPlistFileWithUrl(url, key, path, {});
    emit downloadEnded(url, m_plistDic.contains(key) && moved);
}

// Records a file only if it exists on disk. fileName is the index key, without extension; an entry
// already under it is replaced and its lifetime starts again.
void ZQAudioFileCache::writeToPlistFileWithUrl(const QString& url, const QString& fileName,
                                               const QString& filePath, const QVariantMap& fileInfo) {
    if (!QFileInfo::exists(filePath))
        return;
    m_plistDic.insert(fileName, QVariantMap{{kUrl, url},
                                            {kFileName, fileName},
                                            {kFilePath, filePath},
                                            {kFileInfo, fileInfo},
                                            {kCreateTime, getNowTime()}});
    writeIndex();
}

// Writes the whole map each time. A failure is only logged and the map in memory stays as it is,
// so the next successful write brings the file up to date.
void ZQAudioFileCache::writeIndex() {
    if (!ZQPropertyList::write(m_places.plistPath, m_plistDic))
        qCWarning(lcAudioFileCache) << "cannot write the audio index" << m_places.plistPath;
}
