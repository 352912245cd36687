/*
 * Fills the web cache with the files of one replay classroom: it requests the configuration, then
 * the resource list, and expands that list into single files. Each file is looked up in the cache
 * index; a missing one goes to the downloader, a present one counts as done. Both ways end in
 * judgeFinish(), which takes the file off m_tasks and works out the progress from what is left.
 * The work stays on the main thread apart from the list expansion.
 */
#include "ZQCacheForReplayManager.h"

#include "ZQCacheResourceList.h"
#include "cache/ZQWebDataHelper.h"
#include "cache/config/ZQCacheConfigRequest.h"
#include "cache/config/ZQCacheDataRequest.h"
#include "cache/config/ZQCacheDataSingleton.h"
#include "cache/config/ZQCacheFileModel.h"
#include "cache/config/ZQMConfigModel.h"
#include "http/ZQRequestManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/ZQWebCacheInfoModel.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQWorkerThread.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"

#include <QFileInfo>

ZQCacheForReplayManager::ZQCacheForReplayManager(ZQCacheManagerServices services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

ZQCacheForReplayManager::~ZQCacheForReplayManager() = default;

ZQCacheForReplayManager& ZQCacheForReplayManager::shareReplayCacheManager() {
    return ZQSharedObject<ZQCacheForReplayManager>::get();
}

ZQFileDownloader& ZQCacheForReplayManager::ensureDownloader() {
    // Made on first need, and again after cancleTasksAndClean() has dropped the old one, so
    // callers must not keep the reference.
    if (!m_downloader)
        m_downloader = new ZQFileDownloader(this, m_services.files, this);
    return *m_downloader;
}

void ZQCacheForReplayManager::startDownloadWithClassroomId(const QString& classroomId,
                                                           const Progress& downloadProgress) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_classroomId != classroomId)
        m_classroomId = classroomId;
    if (downloadProgress)
        downloadProgress(1.0);
}

void ZQCacheForReplayManager::getConfig() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    auto request = std::make_shared<ZQCacheConfigRequest>(m_services.user.userId());
    m_services.sender.sendRequest(
        request, this, [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
            if (error)
                return;
            const QJsonValue answer = result.value<QJsonValue>();
            if (!answer.isObject()) {
                getConfig();
                return;
            }
            const std::optional<ZQMConfigModel> config = ZQBaseObject::initWithInfo<ZQMConfigModel>(answer);
            m_services.store.setupConfigModel(*config);
            // Stored before the list is requested, as tryAddFile() hands these domains to each
            // file model.
            m_configDomains = config->domains();
            getReplayRes();
        });
}

void ZQCacheForReplayManager::getReplayRes() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QString sent = m_classroomId;
    auto request = std::make_shared<ZQCacheDataRequest>(m_services.user.userId(), sent);
    m_services.sender.sendRequest(
        request, this, [this, sent](const QVariant& result, const std::optional<ZQRequestError>& error) {
            // The classroom may have changed, or been cleared by stopDownload(), while the request
            // ran; an answer for the earlier one is dropped.
            if (m_classroomId != sent)
                return;
            if (error) {
                // A failed request is handled like an empty list, which ends at progress 1.0.
                configureCacheData(std::nullopt);
                return;
            }
            const QJsonValue answer = result.value<QJsonValue>();
            if (answer.isArray())
                configureCacheData(answer.toArray());
        });
}

void ZQCacheForReplayManager::configureCacheData(const std::optional<QJsonArray>& list) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!list || list->isEmpty()) {
        finishCurrentDownload();
        return;
    }
    // The expansion works on its own copy of the list. The second function must run on the main
    // thread, as startDownloadTasks() asserts.
    ZQWorkerThread::runPooled<QList<QJsonObject>>(
        this, [list = *list] { return ZQCacheResourceList::expand(list); },
        [this](const QList<QJsonObject>& files) {
            for (const QJsonObject& file : files)
                tryAddFile(file);
            startDownloadTasks();
        });
}

void ZQCacheForReplayManager::tryAddFile(const QJsonObject& file) {
    const QString url = file.value(QLatin1String("url")).toString();
    // The map keeps an address after its file was judged, until cancleTasksAndClean() clears it. A
    // list of a, b and a again gives two tasks.
    if (url.isEmpty() || m_filterDownloadTasks.contains(url))
        return;
    auto task = std::make_shared<ZQCacheFileModel>(file, m_configDomains);
    m_filterDownloadTasks.insert(url, task);
    m_tasks.append(task);
}

void ZQCacheForReplayManager::startDownloadTasks() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Progress counts from the files left now: if 3 of 10 are open when enterFore() calls this,
    // the total becomes 3.
    m_totalTasks = m_tasks.size();
    // A copy, because judgeFinish() removes from m_tasks and may be called while the loop runs.
    const QList<std::shared_ptr<ZQCacheFileModel>> snapshot = m_tasks;
    emit tasksStarted(int(snapshot.size()));
    QPointer<ZQCacheForReplayManager> self(this);
    for (const auto& task : snapshot) {
        downloadableWithUrl(task->url(), [self, task](bool downloadable) {
            if (!self)
                return;
            if (downloadable)
                self->ensureDownloader().downloadItem(task);
            else
                self->judgeFinish(task);
        });
    }
}

void ZQCacheForReplayManager::downloadableWithUrl(const QString& url, std::function<void(bool)> completion) {
    const QString key = MD5::md5(LocalPath::zq_localWebPath(QUrl(url), m_services.store.webCacheDomains()));
    const QString data = m_services.index.dataDirectory();
    QPointer<ZQWebDataHelper> index(&m_services.index);
    m_services.index.dataHelper()->asyncSearchDataWithTxt(
        key, [index, key, data, completion](const ZQDatabaseRecordList& rows, const ZQDatabaseError&) {
            // The search error is not looked at: no rows means the file is to be downloaded.
            if (rows.isEmpty()) {
                completion(true);
                return;
            }
            if (!index)
                return;
            const auto& row = static_cast<const ZQWebCacheInfoModel&>(*rows.first());
            const std::optional<QString> file = LocalPath::inside(data, row.filePath);
            // A row without an existing file behind it is removed before the download is asked
            // for, so the index does not keep pointing at nothing.
            if (file && QFileInfo::exists(*file)) {
                completion(false);
                return;
            }
            index->removeRow(key);
            completion(true);
        });
}

void ZQCacheForReplayManager::judgeFinish(const std::shared_ptr<ZQCacheFileModel>& task) {
    // The task is read again after the removal, so callers must pass a pointer of their own, not a
    // reference to the element in m_tasks.
    m_tasks.removeAll(task);
    // With 4 files and 1 left this is 3 / 4 = 0.75. With none left both numbers are equal and the
    // quotient is exactly 1.0, which the exact comparison below relies on.
    m_progress = m_totalTasks > 0 ? double(m_totalTasks - m_tasks.size()) / double(m_totalTasks) : 1.0;
    emit taskJudged(task->url());
    if (!m_downloadProgress)
        return;
    if (m_progress != 1.0) {
        m_downloadProgress(m_progress);
        return;
    }
    finishCurrentDownload();
    cancleTasksAndClean();
}

void ZQCacheForReplayManager::finishCurrentDownload() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_progress = 1.0;
    if (!m_downloadProgress)
        return;
    m_downloadProgress(1.0);
    m_finishReplayClassRooms.insert(m_classroomId, true);
}

bool ZQCacheForReplayManager::finishDownloadWithClassRoomId(const QString& classroomId) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // An unknown classroom counts as not finished. stopDownload() leaves these marks in place.
    return m_finishReplayClassRooms.value(classroomId, false);
}

void ZQCacheForReplayManager::stopDownload() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_progress = 0;
    // The empty id makes a list answer still under way fail the comparison in getReplayRes().
    m_classroomId.clear();
    cancleTasksAndClean();
}

void ZQCacheForReplayManager::cancleTasksAndClean() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (ZQFileDownloader* old = m_downloader) {
        old->cancelAllTasks();
        // A download's end may be what brought this call.
        m_downloader = nullptr;
        old->deleteLater();
    }
    m_tasks.clear();
    m_filterDownloadTasks.clear();
}

void ZQCacheForReplayManager::enterFore() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Looks up and downloads again whatever is still in m_tasks after enterBackgound() cancelled
    // the transfers.
    startDownloadTasks();
}

void ZQCacheForReplayManager::enterBackgound() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_downloader)
        m_downloader->cancelAllTasks();
}

void ZQCacheForReplayManager::downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item,
                                                      const QString&) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    judgeFinish(item);
}

void ZQCacheForReplayManager::downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                                                    const ZQCacheDownloadError& error) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A cancelled file is neither judged nor tried again here; it stays in m_tasks unless the list
    // is cleared, so enterFore() can pick it up.
    if (error.code == ZQCacheDownloadError::Cancelled)
        return;
    // With loadTimes() at 2 the file is tried again; at 3 it is given up and judged like a
    // finished one, as otherwise the progress could not reach 1.0.
    if (item->loadTimes() > 2)
        judgeFinish(item);
    else
        ensureDownloader().downloadItem(item);
}
