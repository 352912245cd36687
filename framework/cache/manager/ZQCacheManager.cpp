/*
 * Turns resource lists into a queue of files and starts newly found ones while m_startDownload is
 * set. A list comes from a single request (getNewCacheRes) or from the polling task (webTaskof);
 * both end in refreshWith, which drops the old queue and has the new list expanded on a worker
 * thread. Each resulting file is looked up in the index, and those not cached become items for the
 * downloader. The downloader reports back here: a finished item leaves the queue, while a failed
 * or cancelled one stays in it, so reStartLoading can pick it up later.
 */
#include "ZQCacheManager.h"

#include "ZQCacheResourceList.h"
#include "cache/ZQFileManager.h"
#include "cache/ZQWebDataHelper.h"
#include "cache/config/ZQCacheDataSingleton.h"
#include "cache/config/ZQCacheFileModel.h"
#include "cache/config/ZQWebDataPollingTask.h"
#include "http/ZQRequestManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/ZQWebCacheInfoModel.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQWorkerThread.h"
#include "ui/ZQStringHelpers.h"

#include <QFileInfo>
#include <QJsonValue>

ZQCacheManager::ZQCacheManager(ZQCacheManagerServices services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

ZQCacheManager::~ZQCacheManager() = default;

void ZQCacheManager::recordResourceEvent(const QString& kind, const QJsonObject& params) {
    ZQQosSink& qos = m_services.qos;
    qos.recordEvent(ZQResourceLocalEvent::initEventForWebResLocal(qos.context(), kind, params));
}

void ZQCacheManager::setupConfigDomains(const LocalPath::Domains& domains) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_configDomains = domains;
}

// The task is made on first need, and again after stopCacheDataPolling has deleted it;
// upResTimer() is read at that moment. Nothing here calls startPolling, so getNewCacheRes can
// borrow the task's request alone.
ZQWebDataPollingTask& ZQCacheManager::ensurePollingTask() {
    if (!m_pollingTask) {
        m_pollingTask = new ZQWebDataPollingTask(m_services.store.upResTimer(), this, m_services.sender,
                                                 m_services.user, m_services.timers);
        m_pollingTask->setParent(this);
    }
    return *m_pollingTask;
}

ZQFileDownloader& ZQCacheManager::ensureDownloader() {
    if (!m_downloader)
        m_downloader = new ZQFileDownloader(this, m_services.files, this);
    return *m_downloader;
}

void ZQCacheManager::enterClass(bool entering, bool downloadNewRes) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (entering) {
        recordResourceEvent(QStringLiteral("ENTER_ROOM_STOP_DOWNLOAD"));
        m_services.index.readDataToDic();
        startDownloadRes(false);
        return;
    }
    m_services.index.clearDicData();
    outOfClassDownloadNewRes(downloadNewRes);
}

void ZQCacheManager::startDownloadRes(bool start) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Index lookups may still be under way when this changes. tryAddFile reads the flag when a
    // lookup answers, so a file found while it is false is queued but not started.
    m_startDownload = start;
    if (start)
        reStartLoading();
    else if (m_downloader)
        m_downloader->cancelAllTasks();
}

void ZQCacheManager::outOfClassDownloadNewRes(bool downloadNewRes) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_startDownload = true;
    if (downloadNewRes)
        getNewCacheRes();
    else
        reStartLoading();
}

void ZQCacheManager::startCacheDataPolling() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ensurePollingTask().startPolling();
}

void ZQCacheManager::stopCacheDataPolling() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_pollingTask)
        return;
    m_pollingTask->endPolling();
    // Deleting the task also clears the QPointer, which a retry timer still pending from webTaskof
    // checks before it touches the task.
    delete m_pollingTask;
}

void ZQCacheManager::clean() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_tryCount = 0;
    m_outClassTryCount = 0;
    stopCacheDataPolling();
    if (m_downloader)
        m_downloader->cancelAllTasks();
}

void ZQCacheManager::getNewCacheRes() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const ZQRequestPtr request = ensurePollingTask().request();
    m_services.sender.sendRequest(request, this,
                                  [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                      dealWithCacheData(result, error);
                                  });
}

void ZQCacheManager::dealWithCacheData(const QVariant& result, const std::optional<ZQRequestError>& error) {
    if (error) {
        // With MaxTries at 3, failures 1 and 2 each send the request again without a delay;
        // failure 3 sends nothing and sets the count back to 0, so the next call starts a fresh
        // burst.
        ++m_outClassTryCount;
        emit listAnswered(true);
        if (m_outClassTryCount < MaxTries)
            getNewCacheRes();
        else
            m_outClassTryCount = 0;
        return;
    }
    m_outClassTryCount = 0;
    refreshWith(result);
    emit listAnswered(false);
}

void ZQCacheManager::webTaskof(const QString&, const QVariant& result,
                               const std::optional<ZQRequestError>& error) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (error) {
        // Polling has its own count, apart from m_outClassTryCount. Failures 1 and 2 each restart
        // the polling after 5000 ms; failure 3 only resets the count and schedules no restart.
        ++m_tryCount;
        emit listAnswered(true);
        if (m_tryCount < MaxTries) {
            m_services.timers.start(this, PollRetryDelayMs, false, [this] {
                if (!m_pollingTask)
                    return;
                m_pollingTask->endPolling();
                m_pollingTask->startPolling();
            });
        } else {
            m_tryCount = 0;
        }
        return;
    }
    m_tryCount = 0;
    if (refreshWith(result))
        recordResourceEvent(QStringLiteral("REFRESH_RES_LIST"));
    // Sent even when the answer held no usable list. After a usable one, the files are queued
    // later, as their index lookups answer, so itemQueued is the signal to watch for them.
    emit listAnswered(false);
}

bool ZQCacheManager::refreshWith(const QVariant& result) {
    const QJsonValue answer = result.value<QJsonValue>();
    if (!answer.isArray() || answer.toArray().isEmpty())
        return false;
    // The old downloads are cancelled through the old downloader before it is let go. Clearing
    // m_downloader makes ensureDownloader build a new one for the new list, while deleteLater
    // keeps the old object alive until control is back in the event loop.
    cleanTasksInQueue();
    if (ZQFileDownloader* old = m_downloader) {
        m_downloader = nullptr;
        old->deleteLater();
    }
    configureCacheData(answer.toArray());
    return true;
}

void ZQCacheManager::cleanTasksInQueue() {
    // Cancelling comes before the lock: abort() can emit finished at once, which runs the delegate
    // methods of this class inside this call, and m_lock is not recursive.
    if (m_downloader)
        m_downloader->cancelAllTasks();
    QMutexLocker locker(&m_lock);
    m_filesInQueue.clear();
    m_filterDownloadTasks.clear();
}

void ZQCacheManager::configureCacheData(const QJsonArray& list) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Expanding may read further lists over the network and block until they arrive, so it must
    // not run on the main thread.
    ZQWorkerThread::runPooled<QList<QJsonObject>>(
        this, [list] { return ZQCacheResourceList::expand(list); },
        [this](const QList<QJsonObject>& files) {
            for (const QJsonObject& file : files)
                tryAddFile(file);
        });
}

void ZQCacheManager::tryAddFile(const QJsonObject& file) {
    const QString url = file.value(QLatin1String("url")).toString();
    if (url.isEmpty())
        return;
    // The lookup answers later, when this manager may be gone, hence the guarded pointer. The item
    // is built in the callback and so takes the domains set by then.
    QPointer<ZQCacheManager> self(this);
    downloadableWithUrl(url, [self, file](bool downloadable) {
        if (!self || !downloadable)
            return;
        auto item = std::make_shared<ZQCacheFileModel>(file, self->m_configDomains);
        self->addFileToQueue(item);
        emit self->itemQueued(item->url());
        if (self->m_startDownload)
            self->ensureDownloader().downloadItem(item);
    });
}

// Calls completion at most once, and then with true; for a file already cached it is not called at
// all. The key is the MD5 of the local web path, not of the URL itself, so URLs that map to the
// same path share one index row.
void ZQCacheManager::downloadableWithUrl(const QString& url, std::function<void(bool)> completion) {
    const QString key = MD5::md5(LocalPath::zq_localWebPath(QUrl(url), m_services.store.webCacheDomains()));
    const QString data = m_services.index.dataDirectory();
    QPointer<ZQWebDataHelper> index(&m_services.index);
    m_services.index.dataHelper()->asyncSearchDataWithTxt(
        key, [index, key, data, completion](const ZQDatabaseRecordList& rows, const ZQDatabaseError&) {
            if (rows.isEmpty()) {
                completion(true);
                return;
            }
            if (!index)
                return;
            const auto& row = static_cast<const ZQWebCacheInfoModel&>(*rows.first());
            // A row counts only if its path resolves through LocalPath::inside and the file still
            // exists. Otherwise the row is stale: it is removed first, and the file is offered for
            // download only if that removal succeeded.
            const std::optional<QString> file = LocalPath::inside(data, row.filePath);
            if (file && QFileInfo::exists(*file))
                return;
            index->removeRow(key, [completion](bool, const ZQDatabaseError& error) {
                if (error.code == 0)
                    completion(true);
            });
        });
}

void ZQCacheManager::addFileToQueue(const std::shared_ptr<ZQCacheFileModel>& item) {
    QMutexLocker locker(&m_lock);
    // The filter keeps a URL even after its download has finished, until cleanTasksInQueue empties
    // it, so a URL enters the queue once per list.
    if (m_filterDownloadTasks.contains(item->url()))
        return;
    m_filterDownloadTasks.insert(item->url(), item);
    m_filesInQueue.append(item);
}

void ZQCacheManager::reStartLoading() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Works on a copy taken under the lock, so the lock is not held while downloads start and
    // changes to the queue cannot disturb the loop.
    const QList<std::shared_ptr<ZQCacheFileModel>> queued = filesInQueue();
    for (const auto& item : queued)
        ensureDownloader().downloadItem(item);
}

QList<std::shared_ptr<ZQCacheFileModel>> ZQCacheManager::filesInQueue() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_lock);
    return m_filesInQueue;
}

bool ZQCacheManager::hasQueued(const QString& url) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_lock);
    for (const auto& item : m_filesInQueue) {
        if (item->url() == url)
            return true;
    }
    return false;
}

void ZQCacheManager::downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item, const QString&) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QMutexLocker locker(&m_lock);
    // Compares pointers, not URLs: a late report about an item of a replaced list leaves the new
    // item for the same URL in the queue.
    m_filesInQueue.removeAll(item);
}

void ZQCacheManager::downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                                           const ZQCacheDownloadError& error) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A cancelled item stays queued without a retry or an event, which is what lets a class
    // interrupt downloads and leaving it resume them.
    if (error.code == ZQCacheDownloadError::Cancelled)
        return;
    // The event below is recorded for every failure that gets here, retried or not. An item that
    // has used up its attempts also remains queued for a later reStartLoading.
    if (item->loadTimes() < MaxTries)
        ensureDownloader().downloadItem(item);
    recordResourceEvent(QStringLiteral("DOWNLOAD_ERROR"), {{QStringLiteral("extra"), item->url()}});
}
