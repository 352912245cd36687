/*
 * Lets tests drive the download code without a network and with time standing still until they
 * move it. A FakeSession turns each transfer the code asks for into a FakeTransfer and keeps it,
 * and the test fetches it by position or key and makes it progress or end through the callbacks
 * the code supplied. TestItem describes what to fetch, while the observers and delegates record
 * what is reported back. TaskObserver and DownloaderObserver use plain vectors and are heard on
 * the main thread, so a test calls deliverPosted or drainQueue before reading them; data reached
 * from several threads sits behind a mutex or in atomics.
 */
#pragma once

#include "ManualTimerSource.h"
#include "cache/download/ZQCDClock.h"
#include "cache/download/ZQCDItem.h"
#include "cache/download/ZQCDOperation.h"
#include "cache/download/ZQCDSession.h"
#include "cache/download/ZQCDownloadTask.h"
#include "cache/download/ZQCDownloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace DownloadTest {

// A transfer that does only what the test tells it: it counts the calls it
// gets and reports progress and its end when the test says so.
class FakeTransfer : public ZQCDTransfer {
public:
    FakeTransfer(ZQCDTransferRequest request, ZQCDTransferCallbacks callbacks)
        : request(std::move(request))
        , m_callbacks(std::move(callbacks)) {}

    void resume() override { ++resumes; }
    void suspend() override { ++suspends; }
    // Only counts. The completion callback does not run by itself, so a test that wants the
    // transfer to end as cancelled calls finishCancelled afterwards.
    void cancel() override { ++cancels; }
    void cancelByProducingResumeData(std::function<void(const QByteArray&)> done) override {
        // Counts as a cancel too, so cancels is the sum of both kinds. done runs inside this call,
        // before it returns to the download code.
        ++cancels;
        done(resumeDataOnCancel);
    }

    // The callbacks run on the thread that calls these methods, usually the test's own.
    void reportProgress(qint64 completed, qint64 total) { m_callbacks.progress(completed, total); }
    void finish(const QUrl& location, const std::optional<ZQCDError>& error = std::nullopt) {
        m_callbacks.completion(location, error);
    }
    void fail(const ZQCDError& error) { finish({}, error); }
    void finishCancelled() { fail(ZQCDError::network(5, QStringLiteral("cancelled"))); }

    const ZQCDTransferRequest request;
    // Atomic, since the download code may call from its queue thread while the test reads.
    std::atomic<int> resumes{0};
    std::atomic<int> suspends{0};
    std::atomic<int> cancels{0};
    QByteArray resumeDataOnCancel = "resume data of the fake";

private:
    ZQCDTransferCallbacks m_callbacks;
};

class FakeSession : public ZQCDSession {
public:
    std::shared_ptr<ZQCDTransfer> downloadTask(const ZQCDTransferRequest& request,
                                               ZQCDTransferCallbacks callbacks) override {
        // The session shares ownership, so a test can still examine a transfer after the download
        // code has let go of it.
        auto transfer = std::make_shared<FakeTransfer>(request, std::move(callbacks));
        std::lock_guard lock(m_mutex);
        m_transfers.push_back(transfer);
        return transfer;
    }
    int count() const {
        std::lock_guard lock(m_mutex);
        return int(m_transfers.size());
    }
    std::shared_ptr<FakeTransfer> at(int index) const {
        std::lock_guard lock(m_mutex);
        // vector::at throws for a position that does not exist. last() relies on this with no
        // transfers: 0 - 1 = -1 turns into a huge size_t and throws instead of reading past the
        // end.
        return m_transfers.at(size_t(index));
    }
    // Takes no lock of its own: count() and at() each lock the mutex, which is not recursive.
    std::shared_ptr<FakeTransfer> last() const { return at(count() - 1); }
    // The transfers made for one item, oldest first.
    std::vector<std::shared_ptr<FakeTransfer>> of(const QString& key) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<FakeTransfer>> found;
        for (const auto& transfer : m_transfers) {
            if (transfer->request.key == key)
                found.push_back(transfer);
        }
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeTransfer>> m_transfers;
};

// Time that moves only when the test moves it; due calls run in order.
struct ManualTimers {
    ManualTimerSource timers;
};
// ManualTimers is a base, and the first one, because bases are built before members: as a member,
// timers would not yet exist when ZQCDClock receives its reference.
class ManualClock : private ManualTimers, public ZQCDClock {
public:
    ManualClock()
        : ZQCDClock([this] { return 1700000000000 + timers.now(); }, timers) {}
    // Rounds instead of truncating, since seconds are often not exact in binary: 1.005 * 1000.0 is
    // 1004.9999999999999, which must become 1005 ms and not 1004.
    void advance(double seconds) { timers.advance(std::llround(seconds * 1000.0)); }
};

struct ItemResult {
    QUrl location;
    std::optional<ZQCDError> error;
};

// An item of a URL into a place, resumable or not, retrying or not; it keeps
// what it was told.
class TestItem : public ZQCDResumableItem {
public:
    // By default an item can be resumed and is not retried; a test names only what differs.
    struct Options {
        QString identifier;
        QUrl url;
        QString location;
        bool resumable = true;
        bool retry = false;
    };

    TestItem(const QString& cachesFolder, Options options)
        : ZQCDResumableItem(cachesFolder)
        , m_options(std::move(options)) {}

    QNetworkRequest request() const override { return QNetworkRequest(m_options.url); }
    QString identifier() const override { return m_options.identifier; }
    bool resumable() const override { return m_options.resumable; }
    QUrl locationURL() const override {
        return m_options.location.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_options.location);
    }
    bool shouldRetry() const override { return m_options.retry; }
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) override {
        // The base class acts first and the result is noted after it, so a test that sees a result
        // knows the base's work is done. The lock is not held during the base call.
        ZQCDResumableItem::downloadFinished(location, error);
        std::lock_guard lock(m_mutex);
        m_results.push_back({location, error});
    }
    void saveResumeData(const QByteArray& data) override {
        // Same order as in downloadFinished: the base handles the data first, then the copy for
        // the test is kept.
        ZQCDResumableItem::saveResumeData(data);
        std::lock_guard lock(m_mutex);
        m_saved.push_back(data);
    }
    // Unlike the two overrides above, this one only counts and does not call the base class.
    void itemLoaded() override { ++loaded; }

    // Hands out a copy made under the lock, so the test can walk through it while the download
    // code adds more.
    std::vector<ItemResult> results() const {
        std::lock_guard lock(m_mutex);
        return m_results;
    }
    std::vector<QByteArray> saved() const {
        std::lock_guard lock(m_mutex);
        return m_saved;
    }
    std::atomic<int> loaded{0};

private:
    const Options m_options;
    mutable std::mutex m_mutex;
    std::vector<ItemResult> m_results;
    std::vector<QByteArray> m_saved;
};

// Hears a task's states and results on the main thread.
class TaskObserver : public ZQCDTaskObserverProtocol, public ZQCDTaskProgressProtocol {
public:
    // States are appended and never merged, so a test can compare the whole sequence, repeats
    // included.
    void taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>&, const std::shared_ptr<ZQCDItemProtocol>&,
                            int state) override {
        states.push_back(state);
    }
    void taskDidDownload(const std::shared_ptr<ZQCDownloadTask>&, const std::shared_ptr<ZQCDItemProtocol>&,
                         const QUrl& location, const std::optional<ZQCDError>& error) override {
        results.push_back({location, error});
    }
    void progressOfItem(const std::shared_ptr<ZQCDItemProtocol>&, const std::shared_ptr<ZQCDownloadTask>&,
                        qint64 completed, qint64 total) override {
        progress.push_back({completed, total});
    }
    std::vector<int> states;
    std::vector<ItemResult> results;
    std::vector<std::pair<qint64, qint64>> progress;
};

// Stands in for a downloader as a task's result observer.
class ResultObserver : public ZQCDTaskDelegate {
public:
    void taskDidDownload(const std::shared_ptr<ZQCDownloadTask>&, const std::shared_ptr<ZQCDItemProtocol>&,
                         const std::optional<ZQCDError>& error) override {
        std::lock_guard lock(mutex);
        // An empty optional records an end without an error, so the size of results is the number
        // of ends reported.
        results.push_back(error);
    }
    void taskStateDidChange(const std::shared_ptr<ZQCDownloadTask>&, const std::shared_ptr<ZQCDItemProtocol>&,
                            int state) override {
        std::lock_guard lock(mutex);
        states.push_back(state);
    }
    void taskRetryWithError(const std::shared_ptr<ZQCDownloadTask>&, const std::shared_ptr<ZQCDItemProtocol>&,
                            const ZQCDError& error) override {
        std::lock_guard lock(mutex);
        retries.push_back(error);
    }
    // Public because the vectors are handed out directly: a test that reads them while the
    // download code may still report has to lock it first.
    std::mutex mutex;
    std::vector<std::optional<ZQCDError>> results;
    std::vector<int> states;
    std::vector<ZQCDError> retries;
};

// Hears a downloader on the main thread.
class DownloaderObserver : public ZQDownloaderStateDelegate {
public:
    struct Counts {
        int waiting = 0, running = 0, suspend = 0, canceled = 0, failed = 0, finished = 0, total = 0;
        // Lets a test compare all seven numbers in one expectation.
        bool operator==(const Counts&) const = default;
    };
    void downloaderStateDidChange(const std::shared_ptr<ZQCDownloader>&, int state) override {
        states.push_back(state);
    }
    void tasksOfDownloader(const std::shared_ptr<ZQCDownloader>&, int waiting, int running, int suspend,
                           int canceled, int failed, int finished, int total) override {
        // Each report replaces the one before, so only the latest numbers remain. The values are
        // matched by position and are all int, so their order must follow the fields of Counts; a
        // swap would still compile.
        counts = {waiting, running, suspend, canceled, failed, finished, total};
    }
    void downloaderSuspendBy(const std::shared_ptr<ZQCDownloader>& other) override {
        suspendedBy.push_back(other);
    }
    std::vector<int> states;
    Counts counts;
    std::vector<std::shared_ptr<ZQCDownloader>> suspendedBy;
};

// Stands in for the download manager as a downloader's delegate.
class RecordingDelegate : public ZQDownloaderDelegate {
public:
    void downloaderDidFinished(const std::shared_ptr<ZQCDownloader>&) override { ++finished; }
    // Leaves the error pointer untouched, so a request for priority is never answered with an
    // error here.
    void requestPriority(int, const std::shared_ptr<ZQCDownloader>&, std::optional<ZQCDError>*) override {}
    void memoReview(const std::shared_ptr<ZQCDownloader>&,
                    const std::vector<std::shared_ptr<ZQCDownloader>>& memo) override {
        reviews.push_back(memo);
    }
    std::atomic<int> finished{0};
    std::vector<std::vector<std::shared_ptr<ZQCDownloader>>> reviews;
};

// Lets the main thread deliver what the download code posted to it.
inline void deliverPosted() {
    // Handling one event may post another, hence several rounds. Their number is fixed, so the
    // helper returns even if events keep coming.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Lets the downloader's queue thread run what it was handed, then the main
// thread: an operation that ends at once hands the next start on, so a few rounds.
inline void drainQueue(ZQCDownloader& downloader) {
    // Each sync() waits for what was queued before it. Work that queues more work needs a further
    // round, so a chain longer than six may need a second call.
    for (int i = 0; i < 6; ++i)
        downloader.queue().sync();
    deliverPosted();
}

// Bytes that do not repeat within a file, the same for the same seed.
inline QByteArray randomBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // fillRange counts 32-bit words, not bytes. For a size of 10 it fills 10 / 4 = 2 words, bytes
    // 0 to 7, and the loop below starts at 10 / 4 * 4 = 8 and fills bytes 8 and 9. Without the
    // loop the tail would stay uninitialized and differ from run to run.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An existing file is emptied first. Missing folders are not created, so opening fails there
    // and the result is false; a partial write gives false as well.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, while an empty file still gives 64 hex
// digits. Two unreadable files would compare equal, so a test should compare against the hash of
// known bytes.
inline QByteArray sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace DownloadTest
