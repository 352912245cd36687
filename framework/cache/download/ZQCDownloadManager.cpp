/*
 * Keeps downloaders in a list of identifier and pointer pairs guarded by m_lock, and calls their
 * methods on a copied snapshot or pointer with the lock released, because a downloader holds the
 * manager as its delegate and may call back into it. The look-up methods return the registered
 * downloader or fall through to makeDownloader, which registers a new one. A mode request goes
 * from running to the greedy or exclusive variant, then through suspendLowerFor, which suspends
 * others and records the requester as a launcher. When a launcher later reports through
 * memoReview, the suspended downloaders are woken and the mode returns to default.
 */
#include "ZQCDownloadManager.h"

#include "ZQCDClock.h"
#include "ZQCDFileManager.h"
#include "ZQCDFileValidityChecker.h"
#include "ZQCDNetworkSession.h"
#include "platform/process/ZQSharedObject.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Files in the download folder that nobody touched for this long go.
constexpr int kValidityDays = 2;
} // namespace

std::shared_ptr<ZQCDownloadManager> ZQCDownloadManager::make(const QString& cachesFolder) {
    return make(cachesFolder, ZQCDNetworkSession::factory(cachesFolder), ZQCDClock::system());
}

// The manager stores the clock by reference, so the clock must outlive it.
std::shared_ptr<ZQCDownloadManager> ZQCDownloadManager::make(const QString& cachesFolder,
                                                             ZQCDSessionFactory sessions, ZQCDClock& clock) {
    std::shared_ptr<ZQCDownloadManager> manager(
        new ZQCDownloadManager(cachesFolder, std::move(sessions), clock));
    // The check needs weak_from_this, which is empty until a shared_ptr owns the manager. It
    // therefore starts here and not in the constructor.
    manager->m_validityCheck = manager->checkValidity();
    return manager;
}

// The check gets a weak pointer, so a long sweep does not keep the manager alive. Once the manager
// is gone the predicate returns false for each path, and no file is held back on account of a
// task.
QFuture<void> ZQCDownloadManager::checkValidity() {
    const std::weak_ptr<ZQCDownloadManager> weak = weak_from_this();
    return ZQCDFileValidityChecker::validityCheckBy(
        kValidityDays, ZQCDFileManager::dataDirectory(m_cachesFolder), [weak](const QString& path) {
            const std::shared_ptr<ZQCDownloadManager> manager = weak.lock();
            return manager && manager->belongsToLiveTask(path);
        });
}

ZQCDownloadManager& ZQCDownloadManager::sharedInstance() {
    return ZQSharedObject<ZQCDownloadManager>::get();
}

ZQCDownloadManager::ZQCDownloadManager(const QString& cachesFolder, ZQCDSessionFactory sessions,
                                       ZQCDClock& clock)
    : m_cachesFolder(cachesFolder)
    , m_sessions(std::move(sessions))
    , m_clock(clock) {}

ZQCDownloadManager::~ZQCDownloadManager() = default;

// Matches a file to a task by the name of the folder it lies in: for "x/ZQCDownload/abc/part" the
// folder is "abc", which is compared with the digest of each task's identifier. A cancelled task
// still counts as live here, since isFinished covers the finished and failed states only.
bool ZQCDownloadManager::belongsToLiveTask(const QString& path) const {
    const QString folder = QFileInfo(path).dir().dirName();
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders()) {
        for (const std::shared_ptr<ZQCDownloadTask>& task : downloader->tasks()) {
            if (!task->isFinished() && ZQCDFileManager::keyDigest(task->identifier()) == folder)
                return true;
        }
    }
    return false;
}

// ---- Creation and look-up

std::shared_ptr<ZQCDownloader> ZQCDownloadManager::downloaderBy(const QString& identifier) const {
    // m_lock is not recursive, so a method that already holds it must not call this one or
    // downloaders().
    std::lock_guard lock(m_lock);
    for (const auto& [key, downloader] : m_loadersInfo) {
        if (key == identifier)
            return downloader;
    }
    return nullptr;
}

// A known identifier keeps its place in the list and only its downloader is exchanged, so
// identifiers stay unique and the order of arrival holds. Null is ignored, which lets the other
// methods use the stored pointers without a check.
void ZQCDownloadManager::storeDownloader(const std::shared_ptr<ZQCDownloader>& downloader,
                                         const QString& identifier) {
    if (!downloader)
        return;
    std::lock_guard lock(m_lock);
    for (auto& [key, stored] : m_loadersInfo) {
        if (key == identifier) {
            stored = downloader;
            return;
        }
    }
    m_loadersInfo.emplace_back(identifier, downloader);
}

// The copy shares ownership, so its downloaders stay valid for the caller even when another thread
// unregisters them during the loop. The caller may then see a downloader that is no longer
// registered.
std::vector<std::shared_ptr<ZQCDownloader>> ZQCDownloadManager::downloaders() const {
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<ZQCDownloader>> snapshot;
    for (const auto& entry : m_loadersInfo)
        snapshot.push_back(entry.second);
    return snapshot;
}

// Hands the downloader a weak pointer to the manager: a shared one would form a cycle with the
// registry, and neither would be freed. The timeout and the extra true flag are passed only when a
// timeout is given; otherwise the defaults of ZQCDownloader::make apply.
std::shared_ptr<ZQCDownloader> ZQCDownloadManager::makeDownloader(const QString& identifier,
                                                                  int maxConcurrentNumber,
                                                                  std::optional<int> timeoutInterval) {
    std::shared_ptr<ZQCDownloader> downloader =
        timeoutInterval
            ? ZQCDownloader::make(identifier, maxConcurrentNumber, weak_from_this(), m_sessions, m_clock,
                                  *timeoutInterval, true)
            : ZQCDownloader::make(identifier, maxConcurrentNumber, weak_from_this(), m_sessions, m_clock);
    storeDownloader(downloader, identifier);
    return downloader;
}

// The width of 1 applies only to a downloader made here. One already registered under the
// identifier comes back with the width it has.
std::shared_ptr<ZQCDownloader> ZQCDownloadManager::serialDownloaderBy(const QString& identifier) {
    if (std::shared_ptr<ZQCDownloader> downloader = downloaderBy(identifier))
        return downloader;
    return makeDownloader(identifier, 1, std::nullopt);
}

// As with the serial variant, a registered downloader is returned unchanged, so the same
// identifier asked for here and there yields one shared downloader whose width the first call
// chose.
std::shared_ptr<ZQCDownloader> ZQCDownloadManager::concurrentDownloaderBy(const QString& identifier) {
    if (std::shared_ptr<ZQCDownloader> downloader = downloaderBy(identifier))
        return downloader;
    return makeDownloader(identifier, -1, std::nullopt);
}

// Unlike the serial and concurrent variants, this one applies the wanted width to a registered
// downloader too, which changes it for everybody who shares that downloader.
std::shared_ptr<ZQCDownloader> ZQCDownloadManager::downloaderBy(const QString& identifier,
                                                                int maxConcurrentNumber) {
    if (std::shared_ptr<ZQCDownloader> downloader = downloaderBy(identifier)) {
        downloader->reconfigureConcurrentNumber(maxConcurrentNumber);
        return downloader;
    }
    return makeDownloader(identifier, maxConcurrentNumber, std::nullopt);
}

// The timeout is used only when a downloader is made. A registered one takes the new width and
// keeps its other settings.
std::shared_ptr<ZQCDownloader> ZQCDownloadManager::backgroundDownloaderBy(const QString& identifier,
                                                                          int maxConcurrentNumber,
                                                                          int timeoutInterval) {
    if (std::shared_ptr<ZQCDownloader> downloader = downloaderBy(identifier)) {
        downloader->reconfigureConcurrentNumber(maxConcurrentNumber);
        return downloader;
    }
    return makeDownloader(identifier, maxConcurrentNumber, timeoutInterval);
}

std::shared_ptr<ZQCDownloader> ZQCDownloadManager::defaultSerialDownloader() {
    std::shared_ptr<ZQCDownloader> downloader =
        serialDownloaderBy(QString::fromLatin1(DefaultSerialDownloader));
    // Set on each call, also for a downloader that was already registered. When it reports its
    // finish, downloaderDidFinished unregisters it, so a later call makes a fresh one; callers
    // should ask again and not keep the pointer.
    downloader->setDestroyAfterFinished(true);
    return downloader;
}

std::shared_ptr<ZQCDownloader> ZQCDownloadManager::defaultConcurrentDownloader() {
    std::shared_ptr<ZQCDownloader> downloader =
        concurrentDownloaderBy(QString::fromLatin1(DefaultConcurrentDownloader));
    downloader->setDestroyAfterFinished(true);
    return downloader;
}

// ---- Removal

void ZQCDownloadManager::destroyDownloader(const std::shared_ptr<ZQCDownloader>& downloader) {
    // Declared outside the locked block so that the registry's reference is released after m_lock.
    // If it is the last one, the downloader's destructor then runs without the lock and may reach
    // the manager.
    std::shared_ptr<ZQCDownloader> removed;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_loadersInfo.begin(); it != m_loadersInfo.end(); ++it) {
            // Compares the pointer and not the identifier, so a downloader that was replaced under
            // its name does not take its successor out of the registry.
            if (it->second == downloader) {
                removed = std::move(it->second);
                m_loadersInfo.erase(it);
                break;
            }
        }
    }
}

// Walks a copy of the identifiers and looks each one up again, since a downloader may be
// unregistered while an earlier one is being cancelled.
void ZQCDownloadManager::cancelAllDownloader() {
    std::vector<QString> identifiers;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_loadersInfo)
            identifiers.push_back(entry.first);
    }
    for (const QString& identifier : identifiers) {
        const std::shared_ptr<ZQCDownloader> downloader = downloaderBy(identifier);
        if (!downloader)
            continue;
        // Runs before the lock is taken, because a cancellation that leads to
        // downloaderDidFinished would take m_lock in destroyDownloader. If the entry is already
        // gone afterwards, the search below finds nothing and does no harm.
        downloader->cancelAll();
        std::lock_guard lock(m_lock);
        for (auto it = m_loadersInfo.begin(); it != m_loadersInfo.end(); ++it) {
            if (it->first == identifier) {
                m_loadersInfo.erase(it);
                break;
            }
        }
    }
}

// ---- Modes

std::vector<std::shared_ptr<ZQCDownloader>>
ZQCDownloadManager::downloadersCouldSuspendBy(const std::shared_ptr<ZQCDownloader>& requester) {
    // This does more than list candidates: it suspends them as it goes. For a requester of
    // priority 2, a running downloader of priority 1 is suspended, one of priority 2 only if it is
    // modest, and one of priority 3 is left running. The requester must not be null.
    std::vector<std::shared_ptr<ZQCDownloader>> suspended;
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders()) {
        if (downloader == requester || downloader->currentState() != ZQCDownloaderStateRunning)
            continue;
        const bool lower = downloader->priority() < requester->priority();
        const bool yields = downloader->priority() == requester->priority() && downloader->modestly();
        if (lower || yields) {
            suspended.push_back(downloader);
            downloader->suspendBy(requester);
        }
    }
    return suspended;
}

// Checks all running downloaders before it suspends one, so a refusal with -4 leaves every
// downloader and the mode as they were. One that outranks the requester, or equals it without
// being modest, is enough to refuse.
bool ZQCDownloadManager::runningExclusively(const std::shared_ptr<ZQCDownloader>& requester,
                                            std::optional<ZQCDError>* error) {
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders()) {
        if (downloader->currentState() != ZQCDownloaderStateRunning)
            continue;
        if (downloader->priority() > requester->priority() ||
            (downloader->priority() == requester->priority() && !downloader->modestly())) {
            if (error)
                *error = errorWithCode(-4);
            return false;
        }
    }
    m_mode = ExclusiveMode;
    // Having nobody to suspend is no failure: the method still returns true while the error
    // carries -7. Callers must judge by the return value and not by whether an error was set.
    suspendLowerFor(requester, error, -7);
    return true;
}

// Does not look at who outranks the requester: it suspends those it may and leaves the rest
// running beside it. As in the exclusive mode, true may come with an error, here -6.
bool ZQCDownloadManager::runningGreedy(const std::shared_ptr<ZQCDownloader>& requester,
                                       std::optional<ZQCDError>* error) {
    if (requester->currentState() == ZQCDownloaderStateSuspended) {
        if (error)
            *error = errorWithCode(-5);
        return false;
    }
    m_mode = GreedyMode;
    suspendLowerFor(requester, error, -6);
    return true;
}

void ZQCDownloadManager::suspendLowerFor(const std::shared_ptr<ZQCDownloader>& requester,
                                         std::optional<ZQCDError>* error, int noneSuspendedCode) {
    const std::vector<std::shared_ptr<ZQCDownloader>> suspended = downloadersCouldSuspendBy(requester);
    if (!suspended.empty()) {
        // The requester keeps the list of those it suspended, and the launcher set marks it as one
        // whose memoReview counts. Both are skipped when nobody was suspended.
        requester->recoredMemo(suspended);
        m_modeLaunchers.add(requester);
    } else if (error) {
        *error = errorWithCode(noneSuspendedCode);
    }
}

bool ZQCDownloadManager::running(const std::shared_ptr<ZQCDownloader>& downloader, int mode,
                                 std::optional<ZQCDError>* error) {
    if (!downloader)
        return false;
    // The exclusive variant has no such check of its own, so a suspended requester is turned away
    // with -5 only when it comes through here.
    if (downloader->currentState() == ZQCDownloaderStateSuspended) {
        if (error)
            *error = errorWithCode(-5);
        return false;
    }
    if (mode == GreedyMode)
        return runningGreedy(downloader, error);
    if (mode == ExclusiveMode)
        return runningExclusively(downloader, error);
    // Default mode and unknown values end here with false and the error untouched;
    // runAllDownloadersInDefaultMode is the way back to default.
    return false;
}

// Wakes each registered downloader that is suspended, no matter which requester suspended it.
void ZQCDownloadManager::runAllDownloadersInDefaultMode() {
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders()) {
        // Only what the suspension paused goes on: finished and failed tasks
        // are not downloaded again.
        if (downloader->currentState() == ZQCDownloaderStateSuspended)
            downloader->wakeUpFromSuspension();
    }
    m_memo.clear();
    m_mode = DefaultMode;
}

// ---- Application activity

void ZQCDownloadManager::appEnterBackground() {
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders())
        downloader->pasueAll();
}

void ZQCDownloadManager::appWillEnterForeground() {
    for (const std::shared_ptr<ZQCDownloader>& downloader : downloaders())
        downloader->resumeAll();
}

// Unlisted codes, -3 among them, get the fallback text but keep their number in the result, so
// callers can still tell them apart by code.
ZQCDError ZQCDownloadManager::errorWithCode(int code) {
    QString message;
    switch (code) {
    case -1:
        message = QStringLiteral("无法为游离下载器设置等级; 授权等级失败");
        break;
    case -2:
        message = QStringLiteral("已存在最高级别下载器; 授权等级失败");
        break;
    case -4:
        message = QStringLiteral("下载器优先级不满足");
        break;
    case -5:
        message = QStringLiteral("当前下载器已经被挂起, 需要等待其他下载器唤起");
        break;
    case -6:
        message = QStringLiteral("当前下载器已经处于贪婪模式");
        break;
    case -7:
        message = QStringLiteral("当前下载器已经处于独占模式");
        break;
    default:
        message = QStringLiteral("Unkown Error");
        break;
    }
    return {QString::fromLatin1(ZQCDError::ManagerDomain), code, message};
}

// ---- As the downloaders' delegate

void ZQCDownloadManager::downloaderDidFinished(const std::shared_ptr<ZQCDownloader>& downloader) {
    if (downloader && downloader->destroyAfterFinished())
        destroyDownloader(downloader);
}

// Answers through the error alone and stores nothing: an untouched error means the request may
// stand. Priorities other than the highest pass without a check. For priority 3 an unregistered
// downloader gets -1, and a registered one gets -2 when another already holds 3.
void ZQCDownloadManager::requestPriority(int priority, const std::shared_ptr<ZQCDownloader>& downloader,
                                         std::optional<ZQCDError>* error) {
    if (priority != HighestPriority)
        return;
    const std::vector<std::shared_ptr<ZQCDownloader>> registered = downloaders();
    if (std::find(registered.begin(), registered.end(), downloader) == registered.end()) {
        if (error)
            *error = errorWithCode(-1);
        return;
    }
    for (const std::shared_ptr<ZQCDownloader>& other : registered) {
        if (other != downloader && other->priority() == HighestPriority) {
            if (error)
                *error = errorWithCode(-2);
            return;
        }
    }
}

void ZQCDownloadManager::memoReview(const std::shared_ptr<ZQCDownloader>& downloader,
                                    const std::vector<std::shared_ptr<ZQCDownloader>>& memo) {
    // Only a downloader that suspended others is in this set, so reports from the rest change
    // neither the mode nor any downloader.
    if (!m_modeLaunchers.contains(downloader))
        return;
    // Removed before the loop so that the memo goes only to the launchers that remain and is not
    // handed back to its sender.
    m_modeLaunchers.remove(downloader);
    for (const std::shared_ptr<ZQCDownloader>& launcher : m_modeLaunchers.items())
        launcher->recoredMemo(memo);
    runAllDownloadersInDefaultMode();
}
