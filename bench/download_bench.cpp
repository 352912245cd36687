// Throughput of a 512 MiB download from nginx on loopback through one
// resumable task, beside a bare QNetworkAccessManager download (one reply on a
// thread of its own, each readyRead written to the file) and curl fetching the
// same file from the same nginx, taking turns, five runs each; then a transfer
// cancelled at half and resumed beside an uninterrupted one, and one run with
// Qt's read buffer unbounded.
//   bench/download_bench [read buffer KiB] [runs]   (needs nginx and curl)
// DOWNLOAD_BENCH_ONLY=ours|bare|curl runs only that one (for a profiler).
#include "NginxServer.h"

#include "cache/download/ZQCDClock.h"
#include "cache/download/ZQCDItem.h"
#include "cache/download/ZQCDNetworkSession.h"
#include "cache/download/ZQCDownloadManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 MiB = 1 << 20;
// That is 536,870,912 bytes, a whole multiple of the 16 MiB chunks main() writes, so the origin
// file comes to exactly this size, which every downloaded file is then checked against.
constexpr qint64 kSize = 512 * MiB;

// The one clock every contestant's start and end is read from.
QElapsedTimer g_clock;

// Sleeps in the event loop until `done` answers true; a finishing download
// posts an empty call to wake it. The main thread of a real program sleeps
// the same way: a busy wait here would take a core from the download.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    // WaitForMoreEvents blocks until some event arrives, so this tick bounds each sleep to about
    // 100 ms. Without it neither the timeout nor a condition that changes without a posted event,
    // such as a new line in nginx's log, would be noticed.
    tick.start(100);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The application object lives in the main thread, so the queued call lands in that thread's event
// loop from whichever thread this runs on. Callers set their results first, because the woken
// waiter reads them at once.
void wakeMainThread() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// Keeps the first three fields, the 1, 5 and 15 minute averages: "0.52 0.40 0.31 2/310 4242" gives
// "0.52 0.40 0.31". Where the file cannot be opened the benchmark goes on with a question mark.
QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

class Item : public ZQCDResumableItem {
public:
    Item(const QString& caches, const QUrl& url, const QString& place)
        : ZQCDResumableItem(caches)
        , m_url(url)
        , m_place(place) {}
    QNetworkRequest request() const override { return QNetworkRequest(m_url); }
    // A constant is enough, since each ourDownload() enqueues a single item in a manager of its
    // own over a fresh temporary folder.
    QString identifier() const override { return QStringLiteral("bench"); }
    QUrl locationURL() const override { return QUrl::fromLocalFile(m_place); }
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) override {
        ZQCDResumableItem::downloadFinished(location, error);
        // Read after the base class has handled the end, so its work on the finished file counts
        // in the measured time.
        endNs = g_clock.nsecsElapsed();
        failed = bool(error);
        // Raised last: waiters watch this counter and read endNs and failed as soon as it moves,
        // so both must already be stored.
        ++ends;
        wakeMainThread();
    }
    // A count rather than a flag, because a cancelled and resumed item ends twice: ourDownload()
    // waits for 1 after the cancel and for 2 after the restart.
    std::atomic<int> ends{0};
    std::atomic<bool> failed{false};
    std::atomic<qint64> endNs{0};

private:
    QUrl m_url;
    QString m_place;
};

class Progress : public ZQCDTaskProgressProtocol {
public:
    std::function<void(qint64, qint64)> onProgress;
    void progressOfItem(const std::shared_ptr<ZQCDItemProtocol>&, const std::shared_ptr<ZQCDownloadTask>&,
                        qint64 completed, qint64 total) override {
        if (onProgress)
            onProgress(completed, total);
    }
};

// One download through a fresh manager; the seconds it took, or -1.
double ourDownload(const QUrl& url, const QString& place, qint64 readBufferSize, bool cancelAtHalf = false) {
    // Declared first so that it is destroyed last, removing the folder only after the locals below
    // have let go of the manager and the item.
    QTemporaryDir caches;
    ZQCDNetworkSession::Options options;
    options.readBufferSize = readBufferSize;
    const auto manager = ZQCDownloadManager::make(
        caches.path(), ZQCDNetworkSession::factory(caches.path(), options), ZQCDClock::system());
    const auto downloader = manager->serialDownloaderBy("bench");
    const auto item = std::make_shared<Item>(caches.path(), url, place);
    const auto progress = std::make_shared<Progress>();
    // Taken once the manager and downloader exist, so their construction is left out of the figure
    // while enqueueing is part of it.
    const qint64 startNs = g_clock.nsecsElapsed();
    const auto task = downloader->taskEnqueue(item);
    if (cancelAtHalf) {
        task->addProgressObserver(progress);
        progress->onProgress = [&](qint64 completed, qint64 total) {
            // An unknown or zero total must not count as half reached. With the full file the
            // cancel comes at the first report of 268,435,456 bytes or more, and the state test
            // stops later reports from cancelling a task that is no longer running.
            if (total > 0 && completed >= total / 2 && task->state() == ZQCDTaskStateRunning)
                downloader->cancel(task);
        };
        // Only the end is awaited and failed is not consulted, since a cancelled transfer may well
        // end with an error. The second end overwrites the flag, and that value decides the
        // result.
        if (!waitUntil([&] { return item->ends >= 1; }, 120000))
            return -1;
        // Cleared before the restart: the resumed transfer may already stand at half or beyond,
        // and its first report would cancel it again.
        progress->onProgress = {};
        downloader->start(task);
        if (!waitUntil([&] { return item->ends >= 2; }, 120000) || item->failed)
            return -1;
    } else if (!waitUntil([&] { return item->ends >= 1; }, 120000) || item->failed) {
        return -1;
    }
    // For a resumed download endNs is that of the second end, so the span covers the first half,
    // the cancel and the rest.
    return (item->endNs - startNs) / 1e9;
}

// The floor of what Qt's HTTP client allows here: one QNetworkAccessManager
// on a thread of its own, the reply's read buffer as ours, every readyRead
// written straight to the file.
class BareDownload : public QObject {
public:
    BareDownload(const QUrl& url, const QString& place, qint64 readBufferSize)
        : m_url(url)
        , m_file(place)
        , m_readBufferSize(readBufferSize) {}

    void start() {
        // Made here rather than in the constructor because start() runs on the download thread,
        // and a network manager must be used from the thread it lives in. As a child it is deleted
        // together with this object.
        m_manager = new QNetworkAccessManager(this);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            // A failure to open still goes through end(), or bareDownload() would sit out its
            // whole timeout.
            end(false);
            return;
        }
        QNetworkRequest request(m_url);
        // Setting this header by hand keeps Qt from negotiating compression and unpacking the body
        // itself, so the bytes written are those nginx sent.
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply* reply = m_manager->get(request);
        // Caps what Qt holds before take() reads it, which slows the sender when the disk falls
        // behind; 0 means no cap.
        reply->setReadBufferSize(m_readBufferSize);
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            // Bytes can still be buffered when the reply finishes, so they are drained once more.
            // The file is closed before end(), because the main thread checks its size as soon as
            // it wakes.
            take(reply);
            m_file.close();
            end(reply->error() == QNetworkReply::NoError && m_ok);
            reply->deleteLater();
        });
    }

    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    std::atomic<qint64> endNs{0};

private:
    void take(QNetworkReply* reply) {
        const QByteArray data = reply->readAll();
        // A short write latches m_ok to false and nothing sets it back; the transfer still runs to
        // its end and is then reported as failed.
        if (!data.isEmpty() && m_file.write(data) != data.size())
            m_ok = false;
    }
    void end(bool success) {
        endNs = g_clock.nsecsElapsed();
        ok = success;
        // Stored after endNs and ok, since bareDownload() reads those two as soon as it sees done.
        done = true;
        wakeMainThread();
    }

    QUrl m_url;
    QFile m_file;
    qint64 m_readBufferSize;
    QNetworkAccessManager* m_manager = nullptr;
    bool m_ok = true;
};

double bareDownload(const QUrl& url, const QString& place, qint64 readBufferSize) {
    QThread thread;
    thread.setObjectName(QStringLiteral("bare download"));
    thread.start();
    auto* download = new BareDownload(url, place, readBufferSize);
    download->moveToThread(&thread);
    // The thread is already started, so its creation is not timed, but the hop of the queued call
    // into it is.
    const qint64 startNs = g_clock.nsecsElapsed();
    QMetaObject::invokeMethod(
        download, [download] { download->start(); }, Qt::QueuedConnection);
    const bool finished = waitUntil([&] { return download->done.load(); }, 120000);
    const double seconds = finished && download->ok ? (download->endNs - startNs) / 1e9 : -1;
    // The object and its network manager must be destroyed in the thread they live in. The
    // blocking call makes sure this has happened while that thread's event loop still runs, before
    // quit() ends it.
    QMetaObject::invokeMethod(
        download, [download] { delete download; }, Qt::BlockingQueuedConnection);
    thread.quit();
    // Destroying a QThread that still runs aborts the program, so its end is awaited.
    thread.wait();
    return seconds;
}

double curlDownload(const QUrl& url, const QString& place) {
    QProcess curl;
    // The time includes starting the curl process. Without its fail option curl exits with 0 even
    // for an HTTP error page, which main() then catches by the file's size.
    const qint64 startNs = g_clock.nsecsElapsed();
    curl.start("curl", {"-s", "-o", place, url.toString()});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    return (g_clock.nsecsElapsed() - startNs) / 1e9;
}

// Takes a copy to sort and needs at least one value. Five runs give the third smallest; an even
// count gives the upper of the middle two, so four also give the third.
double download_benchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Decimal gigabytes for a transfer of the full kSize: 0.5 s gives 536,870,912 / 0.5 / 1e9, about
// 1.07 GB/s.
double gbPerSecond(double seconds) {
    return double(kSize) / seconds / 1e9;
}

QByteArray sha256(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_clock.start();
    if (!TestSupport::NginxServer::available()) {
        std::fprintf(stderr, "nginx is not installed\n");
        return 1;
    }
    QTemporaryDir root;
    QTemporaryDir places;
    {
        // The enclosing braces close the file, and so flush it, before it is hashed and served.
        QFile file(root.filePath("big.bin"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // The fixed seed gives the same bytes on each run of the program.
        QRandomGenerator generator(512);
        QByteArray chunk(16 * MiB, Qt::Uninitialized);
        for (qint64 written = 0; written < kSize; written += chunk.size()) {
            // The count is in 32-bit words, hence the division: 16,777,216 bytes are 4,194,304
            // words. The loop passes 32 times.
            generator.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            file.write(chunk);
        }
    }
    TestSupport::NginxServer nginx;
    TestSupport::NginxServer::Options options;
    options.root = root.path();
    QString error;
    if (!nginx.start(options, &error)) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(error));
        return 1;
    }
    const QUrl url = nginx.url("/big.bin");
    const QString ours = places.filePath("ours.bin");
    const QByteArray origin = sha256(root.filePath("big.bin"));
    // A missing, zero, negative or non-numeric argument falls back to the session's default, so
    // 256 means 262,144 bytes while 0 does not mean unbounded; that case has its own run at the
    // end.
    const qint64 buffer = argc > 1 && QByteArray(argv[1]).toLongLong() > 0
                              ? QByteArray(argv[1]).toLongLong() * 1024
                              : ZQCDNetworkSession::Options().readBufferSize;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    const QByteArray only = qgetenv("DOWNLOAD_BENCH_ONLY");
    std::printf("read buffer %lld KiB, %d runs, load average %s\n", buffer / 1024, runs,
                loadAverage().constData());

    // The values index names, times and rate alike, and the last one is their count, so a new
    // contestant goes before it and needs a name in the same place.
    enum Contestant { Ours, Bare, Curl, Contestants };
    const char* names[Contestants] = {"ours", "bare", "curl"};
    std::vector<double> times[Contestants];
    for (int run = 0; run < runs; ++run) {
        // Taking turns at going first, so that none always meets a warm or a cold cache.
        for (int turn = 0; turn < Contestants; ++turn) {
            // Run 0 goes ours, bare, curl; run 1 bare, curl, ours; run 2 curl, ours, bare; then
            // the order repeats.
            const auto who = Contestant((run + turn) % Contestants);
            if (!only.isEmpty() && only != names[who])
                continue;
            const QString place = places.filePath(QString::fromLatin1(names[who]) + ".bin");
            const double seconds = who == Ours   ? ourDownload(url, place, buffer)
                                   : who == Bare ? bareDownload(url, place, buffer)
                                                 : curlDownload(url, place);
            if (seconds < 0 || QFileInfo(place).size() != kSize) {
                std::fprintf(stderr, "run %d: %s failed\n", run, names[who]);
                return 1;
            }
            // The first run of each is checked whole; the others by size.
            if (run < Contestants && sha256(place) != origin) {
                std::fprintf(stderr, "run %d: %s wrote other bytes\n", run, names[who]);
                return 1;
            }
            times[who].push_back(seconds);
            std::printf("run %d %-5s %6.3f s  %5.2f GB/s  load %s\n", run, names[who], seconds,
                        gbPerSecond(seconds), loadAverage().constData());
            std::fflush(stdout);
            QFile::remove(place);
        }
    }
    // With a single contestant the other lists are empty and have no median, so the comparison and
    // the resume runs are skipped.
    if (!only.isEmpty())
        return 0;
    double rate[Contestants];
    for (int who = 0; who < Contestants; ++who)
        rate[who] = gbPerSecond(download_benchMedian(times[who]));
    std::printf("median: ours %.2f GB/s, bare QNetworkAccessManager %.2f GB/s, curl %.2f GB/s\n", rate[Ours],
                rate[Bare], rate[Curl]);
    std::printf("ratio ours/curl %.2f (target >= 0.90), bare/curl %.2f, ours/bare %.2f; load average %s\n",
                rate[Ours] / rate[Curl], rate[Bare] / rate[Curl], rate[Ours] / rate[Bare],
                loadAverage().constData());

    const double whole = ourDownload(url, ours, buffer);
    QFile::remove(ours);
    // Log lines from here on belong to the cancelled and resumed transfer alone, so the earlier
    // downloads stay out of the sum.
    const int before = nginx.accessLog().size();
    const double resumed = ourDownload(url, ours, buffer, true);
    const bool identical = sha256(ours) == origin;
    // nginx logs the request given up at half once it notices.
    waitUntil([&] { return nginx.accessLog().size() >= before + 2; }, 10000);
    // Sums the last field of each new log line as bytes sent. A resume that carries on from half
    // adds up to a little over 512 MiB; one that began again would come near 768.
    qint64 sent = 0;
    const QStringList log = nginx.accessLog();
    for (qsizetype i = before; i < log.size(); ++i)
        sent += log[i].split(' ').last().toLongLong();
    std::printf(
        "uninterrupted %.3f s; cancelled at half and resumed %.3f s (%.2fx), %.1f MiB sent for %lld MiB, "
        "%s\n",
        whole, resumed, resumed / whole, double(sent) / MiB, kSize / MiB,
        identical ? "identical" : "DIFFERENT");
    QFile::remove(ours);

    // Here 0 is passed straight to the session options, which the command line cannot do.
    const double unbounded = ourDownload(url, ours, 0);
    std::printf("read buffer unbounded: %.3f s  %.2f GB/s\n", unbounded, gbPerSecond(unbounded));
    return identical ? 0 : 1;
}
