// Throughput of a 512 MiB download from nginx on loopback through one
// resumable task, beside curl fetching the same file from the same nginx,
// alternating, five runs each; then a transfer cancelled at half and resumed
// beside an uninterrupted one, and one run with Qt's read buffer unbounded.
//   bench/download_bench   (needs nginx and curl)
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
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 MiB = 1 << 20;
constexpr qint64 kSize = 512 * MiB;
constexpr int kRuns = 5;

bool spin(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class Item : public ZQCDResumableItem {
public:
    Item(const QString& caches, const QUrl& url, const QString& place)
        : ZQCDResumableItem(caches)
        , m_url(url)
        , m_place(place) {}
    QNetworkRequest request() const override { return QNetworkRequest(m_url); }
    QString identifier() const override { return QStringLiteral("bench"); }
    QUrl locationURL() const override { return QUrl::fromLocalFile(m_place); }
    void downloadFinished(const QUrl& location, const std::optional<ZQCDError>& error) override {
        ZQCDResumableItem::downloadFinished(location, error);
        failed = bool(error);
        ++ends;
    }
    std::atomic<int> ends{0};
    std::atomic<bool> failed{false};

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
    QTemporaryDir caches;
    ZQCDNetworkSession::Options options;
    options.readBufferSize = readBufferSize;
    const auto manager = ZQCDownloadManager::make(
        caches.path(), ZQCDNetworkSession::factory(caches.path(), options), ZQCDClock::system());
    const auto downloader = manager->serialDownloaderBy("bench");
    const auto item = std::make_shared<Item>(caches.path(), url, place);
    const auto progress = std::make_shared<Progress>();
    QElapsedTimer clock;
    clock.start();
    const auto task = downloader->taskEnqueue(item);
    if (cancelAtHalf) {
        task->addProgressObserver(progress);
        progress->onProgress = [&](qint64 completed, qint64 total) {
            if (total > 0 && completed >= total / 2 && task->state() == ZQCDTaskStateRunning)
                downloader->cancel(task);
        };
        if (!spin([&] { return item->ends >= 1; }, 120000))
            return -1;
        progress->onProgress = {};
        downloader->start(task);
        if (!spin([&] { return item->ends >= 2; }, 120000) || item->failed)
            return -1;
    } else if (!spin([&] { return item->ends >= 1; }, 120000) || item->failed) {
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

double curlDownload(const QUrl& url, const QString& place) {
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start("curl", {"-s", "-o", place, url.toString()});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double gbPerSecond(double seconds) {
    return double(kSize) / seconds / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!TestSupport::NginxServer::available()) {
        std::fprintf(stderr, "nginx is not installed\n");
        return 1;
    }
    QTemporaryDir root;
    QTemporaryDir places;
    {
        QFile file(root.filePath("big.bin"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QRandomGenerator generator(512);
        QByteArray chunk(16 * MiB, Qt::Uninitialized);
        for (qint64 written = 0; written < kSize; written += chunk.size()) {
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
    const QString theirs = places.filePath("curl.bin");
    // The read buffer may be given in KiB as the first argument.
    const qint64 buffer =
        argc > 1 ? QByteArray(argv[1]).toLongLong() * 1024 : ZQCDNetworkSession::Options().readBufferSize;
    std::printf("read buffer %lld KiB\n", buffer / 1024);

    std::vector<double> oursTimes, curlTimes;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating which goes first, so that neither always meets a warm or a cold cache.
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (run + turn) % 2 == 0;
            const double seconds = oursNow ? ourDownload(url, ours, buffer) : curlDownload(url, theirs);
            const QString place = oursNow ? ours : theirs;
            if (seconds < 0 || QFileInfo(place).size() != kSize) {
                std::fprintf(stderr, "run %d: %s failed\n", run, oursNow ? "our download" : "curl");
                return 1;
            }
            (oursNow ? oursTimes : curlTimes).push_back(seconds);
            std::printf("run %d %-5s %6.3f s  %5.2f GB/s\n", run, oursNow ? "ours" : "curl", seconds,
                        gbPerSecond(seconds));
            std::fflush(stdout);
            QFile::remove(place);
        }
    }
    const double oursMedian = gbPerSecond(median(oursTimes));
    const double curlMedian = gbPerSecond(median(curlTimes));
    std::printf("median: ours %.2f GB/s, curl %.2f GB/s, ratio %.2f (target >= 0.90)\n", oursMedian,
                curlMedian, oursMedian / curlMedian);

    const double whole = ourDownload(url, ours, buffer);
    const QByteArray expected = [&] {
        QFile file(ours);
        file.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result();
    }();
    QFile::remove(ours);
    const int before = nginx.accessLog().size();
    const double resumed = ourDownload(url, ours, buffer, true);
    QFile file(ours);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    // nginx logs the request given up at half once it notices.
    spin([&] { return nginx.accessLog().size() >= before + 2; }, 10000);
    qint64 sent = 0;
    const QStringList log = nginx.accessLog();
    for (qsizetype i = before; i < log.size(); ++i)
        sent += log[i].split(' ').last().toLongLong();
    std::printf(
        "uninterrupted %.3f s; cancelled at half and resumed %.3f s (%.2fx), %.1f MiB sent for %lld MiB, "
        "%s\n",
        whole, resumed, resumed / whole, double(sent) / MiB, kSize / MiB,
        hash.result() == expected ? "identical" : "DIFFERENT");
    QFile::remove(ours);

    const double unbounded = ourDownload(url, ours, 0);
    std::printf("read buffer unbounded: %.3f s  %.2f GB/s\n", unbounded, gbPerSecond(unbounded));
    return 0;
}
