/*
 * Decodes an access token, picks Kodo or OSS from it and queues one step per file on the shared
 * lane, each step waiting for a permit before it starts its transfer. The steps and callbacks hold
 * the shared State and Batch instead of the manager, so they stay valid after the manager is gone.
 * State carries the delegate, the cancel flag and the progress figures under one lock, and Batch
 * the files and outcome of one upload() call. Transfers report through fileProgress() and
 * fileEnded(), which call the delegate only after releasing the lock.
 */
#include "ZQZOSManager.h"

#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQWorkerThread.h"
#include "storage/AliOSSHelper.h"
#include "storage/ZQOSSClient.h"
#include "storage/ZQStorageEndpoint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcZos, "tandeo.speech.upload")

namespace {

std::atomic<int> maxConcurrentUploads{ZQZOSManager::DefaultMaxConcurrentUploadCount};

// Storage clients run threads of their own, which must not be ended from
// within themselves: the last owner may be one of their completions, so
// they are always deleted on the main thread.
template <class T> std::shared_ptr<T> deletedOnMainThread(T* client) {
    return std::shared_ptr<T>(client, [](T* doomed) { ZQMainThread::post([doomed] { delete doomed; }); });
}

// The OSS endpoint of an access token over TLS: the temporary keys sign the
// puts and the recordings are a child's voice. A token that names plain http
// for another host than a loopback one gets https on that host, with one log
// line in the run (which, like every line here, leaves out what the token
// holds).
QUrl secureOssEndpoint(const QString& named) {
    // A bare host name would parse as a path, so it gets a scheme first.
    QUrl endpoint(named.contains(QLatin1String("://")) ? named : QStringLiteral("https://") + named);
    if (endpoint.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
        ZQStorageEndpoint::isLoopbackHost(endpoint.host()))
        return endpoint;
    endpoint.setScheme(QStringLiteral("https"));
    // Port 80 written out belongs to plain http and would be kept after the change of scheme; -1
    // returns to the default of https. Another explicit port stays.
    if (endpoint.port() == 80)
        endpoint.setPort(-1);
    // The exchange lets just one caller see false, even when several arrive at once.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        qCWarning(lcZos) << "the access token names a plain http OSS endpoint; its uploads go over https";
    return endpoint;
}

} // namespace

// Owned jointly by the queued steps and the pending completions. It owns the storage client in
// turn, so the client lives until the last of them lets go.
struct ZQZOSManager::Batch {
    QStringList keys;
    QStringList paths;
    // Guarded by the state's lock.
    bool failed = false;
    QStringList finished;
    std::shared_ptr<ZQKodoUploadManager> kodo;
    std::shared_ptr<ZQOSSClient> oss;
};

// One State serves all batches of a manager: "cancelled" applies to the manager as a whole,
// "failed" to a single batch. The mutex is not recursive, so the methods below, which lock it
// themselves, must be called without it held.
struct ZQZOSManager::State {
    mutable QMutex mutex;
    bool cancelled = false; // guarded by the lock
    std::weak_ptr<ZQZOSManagerDelegate> delegate;
    qint64 totalSize = 0;
    QMap<QString, quint64> sizes;
    QMap<QString, float> progress;

    // Hands out a strong reference, so the delegate cannot be destroyed during the call that
    // follows. That call is made unlocked, since a delegate may ask the manager for totalSize() or
    // progressDic(), which take the same lock.
    std::shared_ptr<ZQZOSManagerDelegate> currentDelegate() const {
        QMutexLocker locker(&mutex);
        return delegate.lock();
    }

    bool shouldStop(const Batch& batch) const {
        QMutexLocker locker(&mutex);
        return batch.failed || cancelled;
    }

    // Weighs each file's fraction by its size. With files of 100 and 300 bytes, the first half
    // sent and the second not begun, 50 of 400 bytes give a batch fraction of 0.125. The file's
    // own progress is told at once on the calling thread, the batch's later on the main thread.
    void fileProgress(const QString& key, double fraction) {
        if (const auto d = currentDelegate())
            d->updateProgress(fraction, key);
        qint64 sent = 0;
        qint64 total = 0;
        {
            QMutexLocker locker(&mutex);
            progress.insert(key, float(fraction));
            for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
                sent += qint64(double(progress.value(it.key())) * double(it.value()));
            total = totalSize;
        }
        // Without a file that exists there is no whole to take a fraction of.
        if (total <= 0)
            return;
        const double batchFraction = double(sent) / double(total);
        // The weak reference keeps a waiting report from prolonging the delegate's life; if the
        // delegate is gone by then, the report is dropped.
        ZQMainThread::post([target = std::weak_ptr<ZQZOSManagerDelegate>(currentDelegate()), batchFraction] {
            if (const auto d = target.lock())
                d->updateProgress(batchFraction);
        });
    }

    // A file's outcome, reported outside the lock.
    void fileEnded(Batch& batch, const QString& key, bool succeeded) {
        // What to report is decided under the lock and kept in locals, so that two files ending
        // together cannot both claim the batch's end or its first failure.
        bool finishedFile = false;
        bool failedBatch = false;
        QStringList finishedKeys;
        {
            QMutexLocker locker(&mutex);
            if (succeeded) {
                batch.finished.append(key);
                finishedFile = true;
                // Only successes are counted, so a batch with one failed file never reaches this.
                // Of two files, the first gives 1 of 2 and the second 2 of 2, which ends the
                // batch.
                if (batch.finished.size() == batch.keys.size())
                    finishedKeys = batch.finished;
            } else if (!cancelled && !batch.failed) {
                // Only the first failure gets here. Later ones, often transfers stopped because of
                // it, and those after a cancel pass silently.
                batch.failed = true;
                failedBatch = true;
            }
        }
        const auto d = currentDelegate();
        if (!d)
            return;
        if (finishedFile) {
            d->updateFinishWithKey(key);
            if (!finishedKeys.isEmpty())
                d->uploadFinishWithKeysArray(finishedKeys);
        } else if (failedBatch) {
            reportFailure(key);
        }
    }

    void reportFailure(const QString& key) {
        const auto d = currentDelegate();
        if (!d)
            return;
        // A null key means that the batch could not start, so no single file is to blame. With a
        // key, both calls are made, the one naming the file first.
        if (!key.isNull())
            d->uploadFileFailedWithKey(key);
        d->uploadFileFailed();
    }
};

ZQZOSManager::ZQZOSManager(ZQZOSUploads uploads, ZQKodoHosts kodoHosts)
    : m_uploads(std::move(uploads))
    , m_kodoHosts(kodoHosts.upload.isEmpty() ? ZQKodoHosts::configured() : std::move(kodoHosts))
    , m_state(std::make_shared<State>()) {}

ZQZOSManager::~ZQZOSManager() = default;

void ZQZOSManager::setMaxConcurrnetUploadCount(int count) {
    if (count >= 1)
        maxConcurrentUploads = count;
}

int ZQZOSManager::maxConcurrentUploadCount() {
    return maxConcurrentUploads;
}

QString ZQZOSManager::dictionaryToJson(const QVariantMap& dictionary) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Indented));
}

QString ZQZOSManager::getRequestToken() {
    const QVariantMap request{
        {QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("client"),
         QStringLiteral("%1 ios %2")
             .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())},
        {QStringLiteral("clouds"), QStringList{QStringLiteral("kodo"), QStringLiteral("oss")}},
    };
    // The dots put the content in the second of three parts, the same place where
    // decodeAccessToken() looks in its answer.
    return QStringLiteral(".%1.").arg(safeUrlBase64Encode(dictionaryToJson(request)));
}

QString ZQZOSManager::safeUrlBase64Encode(const QString& text) {
    return QString::fromLatin1(
        text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> ZQZOSManager::safeUrlBase64Decode(const QString& text) {
    // Both the URL-safe and the standard alphabet pass, but "=" does not, so padded text is
    // refused. The limit of 128 keeps out letters that are not ASCII, which isLetterOrNumber()
    // alone would accept.
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '-' && c != '_' && c != '+' && c != '/')
            return std::nullopt;
    }
    QByteArray standard = text.toLatin1();
    standard.replace('-', '+').replace('_', '/');
    // Four characters carry three bytes, so one left over holds 6 bits, too few for a byte. Two or
    // three left over are valid.
    if (standard.size() % 4 == 1)
        return std::nullopt;
    // Restores the omitted padding: 6 characters become 8 with "==", 7 become 8 with "=".
    while (standard.size() % 4 != 0)
        standard.append('=');
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(standard, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

std::optional<ZQZOSAccessToken> ZQZOSManager::decodeAccessToken(const QString& accessToken,
                                                                QString* problem) {
    auto fail = [problem](const QString& why) -> std::optional<ZQZOSAccessToken> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Empty parts are kept by the split, so ".abc." has three parts with "abc" at index 1.
    const QStringList parts = accessToken.split('.');
    if (parts.size() < 2)
        return fail(QStringLiteral("the access token has %1 part(s)").arg(parts.size()));
    const std::optional<QString> content = safeUrlBase64Decode(parts.at(1));
    if (!content)
        return fail(QStringLiteral("the access token's content is no URL-safe Base64"));
    // Text that is no JSON object yields an empty object here. Its cloud is then empty as well,
    // and the last branch refuses it.
    const QJsonDocument document = QJsonDocument::fromJson(content->toUtf8());
    const QJsonObject object = document.object();
    ZQZOSAccessToken token;
    token.cloud = object.value(QLatin1String("cloud")).toString();
    if (token.cloud == QLatin1String("kodo")) {
        token.kodoToken = object.value(QLatin1String("token")).toString();
    } else if (token.cloud == QLatin1String("oss")) {
        // For OSS, "token" is itself JSON text inside a JSON string, hence the second parse. If it
        // fails, the three keys stay empty and the token is still returned.
        const QJsonObject keys =
            QJsonDocument::fromJson(object.value(QLatin1String("token")).toString().toUtf8()).object();
        token.accessKeyId = keys.value(QLatin1String("accessKeyId")).toString();
        token.accessKeySecret = keys.value(QLatin1String("accessKeySecret")).toString();
        token.securityToken = keys.value(QLatin1String("securityToken")).toString();
        token.bucket = object.value(QLatin1String("bucket")).toString();
        token.endpoint = object.value(QLatin1String("endpoint")).toString();
    } else {
        return fail(QStringLiteral("the access token names no known cloud"));
    }
    return token;
}

void ZQZOSManager::upload(const QString& accessToken, const QStringList& keyArr,
                          const QStringList& filePathArr) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    {
        QMutexLocker locker(&m_state->mutex);
        // An earlier cancelUpload() would otherwise make the new steps stop before their
        // transfers. The lock is released before the checks below, because reportFailure() takes
        // it again.
        m_state->cancelled = false;
    }
    // A refusal here leaves the previous batch's sizes and progress in place; one after the
    // decoding below finds them already replaced.
    if (filePathArr.isEmpty() || filePathArr.size() != keyArr.size() || accessToken.split('.').size() < 2) {
        qCWarning(lcZos) << "upload refused:" << filePathArr.size() << "file(s)," << keyArr.size()
                         << "key(s)";
        return m_state->reportFailure({});
    }
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->sizes.clear();
        m_state->progress.clear();
        m_state->totalSize = 0;
        for (qsizetype i = 0; i < filePathArr.size(); ++i) {
            const QFileInfo file(filePathArr.at(i));
            // A missing file only drops out of the progress figures. It stays in the batch, so its
            // upload is still tried and its outcome still counts.
            if (!file.isFile())
                continue;
            m_state->totalSize += file.size();
            m_state->sizes.insert(keyArr.at(i), quint64(file.size()));
            m_state->progress.insert(keyArr.at(i), 0);
        }
    }
    QString problem;
    const std::optional<ZQZOSAccessToken> token = decodeAccessToken(accessToken, &problem);
    if (!token) {
        qCWarning(lcZos).noquote() << "upload refused:" << problem;
        return m_state->reportFailure({});
    }
    auto batch = std::make_shared<Batch>();
    batch->keys = keyArr;
    batch->paths = filePathArr;
    // decodeAccessToken() lets through no cloud but these two, so what is not Kodo is OSS.
    if (token->cloud == QLatin1String("kodo"))
        uploadByKodo(batch, token->kodoToken);
    else
        uploadByOss(batch, *token);
}

void ZQZOSManager::uploadByKodo(const std::shared_ptr<Batch>& batch, const QString& token) {
    batch->kodo = deletedOnMainThread(new ZQKodoUploadManager(m_uploads.kodoRegions, m_kodoHosts));
    ZQKodoUploadOption option;
    option.progress = [state = m_state](const QString& key, double fraction) {
        state->fileProgress(key, fraction);
    };
    // The weak reference keeps the option from holding the batch, and with it the client, alive. A
    // batch that is gone counts as stopped.
    option.cancellationSignal = [state = m_state, weakBatch = std::weak_ptr<Batch>(batch)] {
        const auto b = weakBatch.lock();
        return !b || state->shouldStop(*b);
    };
    ZQZOSUploadLane& lane = m_uploads.lane;
    for (qsizetype i = 0; i < batch->keys.size(); ++i) {
        // The lane is captured by reference, which holds only because it outlives the manager and
        // runs these steps itself.
        lane.post([&lane, state = m_state, batch, i, token, option] {
            // Waiting here blocks the lane's queue, which keeps the files in order: with 10
            // permits, the 11th step waits until a transfer ends. The stop check comes after the
            // wait, since the batch may have failed or been cancelled meanwhile. A null permit
            // means that the lane is closing.
            ZQZOSUploadLane::Permit permit = lane.acquire();
            if (!permit || state->shouldStop(*batch))
                return;
            qCInfo(lcZos) << "kodo upload" << i << batch->keys.at(i);
            batch->kodo->putFile(batch->paths.at(i), batch->keys.at(i), token, option,
                                 [state, batch, permit](const ZQKodoResponseInfo& info, const QString& key,
                                                        const QVariantMap&) mutable {
                                     // The outcome is recorded before the permit goes back, so a
                                     // step that was waiting for this permit already sees the
                                     // failure and does not start.
                                     state->fileEnded(*batch, key, info.isOK());
                                     permit.reset();
                                 });
        });
    }
}

void ZQZOSManager::uploadByOss(const std::shared_ptr<Batch>& batch, const ZQZOSAccessToken& token) {
    const QUrl endpoint = secureOssEndpoint(token.endpoint);
    // The endpoint is checked before a client is made or a step queued, so a bad one fails the
    // batch once, without a key.
    if (const QString problem = ZQStorageEndpoint::problem(endpoint); !problem.isEmpty()) {
        qCWarning(lcZos).noquote() << "upload refused: the OSS endpoint" << problem;
        return m_state->reportFailure({});
    }
    ZQOSSClientConfiguration configuration;
    // The intervals are in milliseconds: 30 seconds for a request and 86,400 seconds, one day, for
    // a whole resource.
    configuration.maxRetryCount = 2;
    configuration.timeoutIntervalForRequest = 30 * 1000;
    configuration.timeoutIntervalForResource = 86400LL * 1000;
    batch->oss = deletedOnMainThread(new ZQOSSClient(
        endpoint, AliOSSHelper::signerFor(token.accessKeyId, token.accessKeySecret), configuration));
    QMap<QByteArray, QByteArray> ossHeaders;
    // Temporary keys are accepted by OSS only along with their security token, which travels in
    // this header. Without one the header is left out rather than sent empty.
    if (!token.securityToken.isEmpty())
        ossHeaders.insert("x-oss-security-token", token.securityToken.toUtf8());
    ZQZOSUploadLane& lane = m_uploads.lane;
    for (qsizetype i = 0; i < batch->keys.size(); ++i) {
        lane.post([&lane, state = m_state, batch, i, bucket = token.bucket, ossHeaders] {
            ZQZOSUploadLane::Permit permit = lane.acquire();
            if (!permit || state->shouldStop(*batch))
                return;
            const QString key = batch->keys.at(i);
            qCInfo(lcZos) << "oss upload" << i << key;
            ZQOSSPutObjectRequest request{bucket, key, batch->paths.at(i), QString(), ossHeaders, {}};
            // The result has the opposite sense of Kodo's cancellation signal: true means go on.
            // An unknown length gives no fraction to report, but the stop check is still answered.
            request.progress = [state, weakBatch = std::weak_ptr<Batch>(batch), key](qint64 sent,
                                                                                     qint64 expected) {
                if (expected > 0)
                    state->fileProgress(key, double(sent) / double(expected));
                const auto b = weakBatch.lock();
                return b && !state->shouldStop(*b);
            };
            batch->oss->putObject(request, [state, batch, key,
                                            permit](const std::optional<ZQOSSError>& error) {
                // The permit travels along to the main thread, so the slot stays taken until the
                // outcome has been handled there. As with Kodo, the failure is recorded before the
                // permit is released.
                ZQMainThread::post([state, batch, key, permit, error]() mutable {
                    if (error)
                        qCWarning(lcZos).noquote() << "upload object failed, error:" << error->description();
                    state->fileEnded(*batch, key, !error);
                    permit.reset();
                });
            });
        });
    }
}

void ZQZOSManager::cancelUpload() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    qCInfo(lcZos) << "cancelUpload";
    QMutexLocker locker(&m_state->mutex);
    // Only a flag is set, and nothing is waited for: queued steps see it after getting their
    // permit, running transfers when they next ask whether to stop. Files that still succeed are
    // reported.
    m_state->cancelled = true;
}

bool ZQZOSManager::isCancel() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    return m_state->cancelled;
}

std::weak_ptr<ZQZOSManagerDelegate> ZQZOSManager::delegate() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    return m_state->delegate;
}

void ZQZOSManager::setDelegate(std::weak_ptr<ZQZOSManagerDelegate> delegate) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    // The delegate is looked up anew for each report, so a running batch tells its further news to
    // the new one.
    m_state->delegate = std::move(delegate);
}

qint64 ZQZOSManager::totalSize() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    return m_state->totalSize;
}

QMap<QString, quint64> ZQZOSManager::sizeDic() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    // The copy is a snapshot taken under the lock; the map itself may be replaced by a later
    // upload().
    return m_state->sizes;
}

QMap<QString, float> ZQZOSManager::progressDic() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_state->mutex);
    // Transfers write this map from their own threads, so it may be copied only under the lock.
    return m_state->progress;
}
