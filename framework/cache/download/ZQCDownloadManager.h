#pragma once

#include "ZQCDError.h"
#include "ZQCDSession.h"
#include "ZQCDWeakSet.h"
#include "ZQCDownloader.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZQCDClock;

// The registry of named downloaders: hands them out by identifier, making
// them on demand with the wanted width, drops those that ask for it when they
// finish, grants the highest priority to one downloader at a time, and lets a
// downloader run in an exclusive or greedy mode in which it suspends the
// running downloaders that rank below it and wakes them when it is done.
// Made through `make`; its operations may be called from any thread.
class ZQCDownloadManager : public ZQDownloaderDelegate,
                           public std::enable_shared_from_this<ZQCDownloadManager> {
public:
    enum Mode : int { DefaultMode = 0, ExclusiveMode = 1, GreedyMode = 2 };
    // At most one registered downloader holds it.
    static constexpr int HighestPriority = 3;

    static constexpr const char* DefaultSerialDownloader = "ZQCD_DEFAULT_DOWNLOADER_SERIAL";
    static constexpr const char* DefaultConcurrentDownloader = "ZQCD_DEFAULT_DOWNLOADER_CONCURRENT";

    // Downloads over HTTP with resume data in the caches folder's "ZQCDownload".
    // Starts clearing that folder of files untouched for two days.
    static std::shared_ptr<ZQCDownloadManager> make(const QString& cachesFolder);
    static std::shared_ptr<ZQCDownloadManager> make(const QString& cachesFolder, ZQCDSessionFactory sessions,
                                                    ZQCDClock& clock);
    // The process's manager, which the program made over the user's caches folder.
    static ZQCDownloadManager& sharedInstance();
    ~ZQCDownloadManager() override;
    ZQCDownloadManager(const ZQCDownloadManager&) = delete;
    ZQCDownloadManager& operator=(const ZQCDownloadManager&) = delete;

    QString cachesFolder() const { return m_cachesFolder; }
    // The clearing of stale files that the manager started when it was made.
    QFuture<void> validityCheck() const { return m_validityCheck; }
    // Clears the download folder of files nobody read or wrote for two days,
    // except those of registered tasks that have not finished.
    QFuture<void> checkValidity();

    // Creation and look-up.
    std::shared_ptr<ZQCDownloader> downloaderBy(const QString& identifier) const;
    void storeDownloader(const std::shared_ptr<ZQCDownloader>& downloader, const QString& identifier);
    std::shared_ptr<ZQCDownloader> serialDownloaderBy(const QString& identifier);
    std::shared_ptr<ZQCDownloader> concurrentDownloaderBy(const QString& identifier);
    std::shared_ptr<ZQCDownloader> downloaderBy(const QString& identifier, int maxConcurrentNumber);
    std::shared_ptr<ZQCDownloader> backgroundDownloaderBy(const QString& identifier, int maxConcurrentNumber,
                                                          int timeoutInterval);
    std::shared_ptr<ZQCDownloader> defaultSerialDownloader();
    std::shared_ptr<ZQCDownloader> defaultConcurrentDownloader();
    // The registered downloaders in the order they came.
    std::vector<std::shared_ptr<ZQCDownloader>> downloaders() const;

    // Removal.
    void destroyDownloader(const std::shared_ptr<ZQCDownloader>& downloader);
    void cancelAllDownloader();

    // Modes.
    int mode() const { return m_mode.load(); }
    bool running(const std::shared_ptr<ZQCDownloader>& downloader, int mode, std::optional<ZQCDError>* error);
    bool runningExclusively(const std::shared_ptr<ZQCDownloader>& requester, std::optional<ZQCDError>* error);
    bool runningGreedy(const std::shared_ptr<ZQCDownloader>& requester, std::optional<ZQCDError>* error);
    // Suspends what the requester may suspend and remembers it as the mode's launcher; when there is
    // nothing to suspend, the error says so with the mode's code.
    void suspendLowerFor(const std::shared_ptr<ZQCDownloader>& requester, std::optional<ZQCDError>* error,
                         int noneSuspendedCode);
    std::vector<std::shared_ptr<ZQCDownloader>>
    downloadersCouldSuspendBy(const std::shared_ptr<ZQCDownloader>& requester);
    void runAllDownloadersInDefaultMode();
    std::vector<std::shared_ptr<ZQCDownloader>> modeLaunchers() const { return m_modeLaunchers.items(); }

    // Application activity.
    void appEnterBackground();
    void appWillEnterForeground();

    static ZQCDError errorWithCode(int code);

    // ZQDownloaderDelegate
    void downloaderDidFinished(const std::shared_ptr<ZQCDownloader>& downloader) override;
    void requestPriority(int priority, const std::shared_ptr<ZQCDownloader>& downloader,
                         std::optional<ZQCDError>* error) override;
    void memoReview(const std::shared_ptr<ZQCDownloader>& downloader,
                    const std::vector<std::shared_ptr<ZQCDownloader>>& memo) override;

private:
    ZQCDownloadManager(const QString& cachesFolder, ZQCDSessionFactory sessions, ZQCDClock& clock);
    std::shared_ptr<ZQCDownloader> makeDownloader(const QString& identifier, int maxConcurrentNumber,
                                                  std::optional<int> timeoutInterval);
    // Whether a file in the download folder belongs to a registered task that has not finished.
    bool belongsToLiveTask(const QString& path) const;

    const QString m_cachesFolder;
    const ZQCDSessionFactory m_sessions;
    ZQCDClock& m_clock;

    // Guards the registry.
    mutable std::mutex m_lock;
    std::vector<std::pair<QString, std::shared_ptr<ZQCDownloader>>> m_loadersInfo;

    std::atomic<int> m_mode{DefaultMode};
    ZQCDWeakSet<ZQCDownloader> m_memo;
    ZQCDWeakSet<ZQCDownloader> m_modeLaunchers;
    QFuture<void> m_validityCheck;
};
