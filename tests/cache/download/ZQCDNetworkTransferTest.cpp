/*
 * Runs whole downloads against live local servers and compares the placed file with the served
 * bytes by SHA-256. Origin wraps nginx and turns its access log into requests; Client wraps a
 * manager, a downloader and the paths of partial and resume files. A typical test adds a task,
 * starts it, lets a progress hook cancel or pause it midway, starts it again and waits for the
 * next result. It then checks the ranges the server was asked for. The identifier and the caches
 * folder together decide which partial file a transfer continues, so tests share or separate them
 * on purpose.
 */
#include "DownloadTestSupport.h"
#include "LocalPlatform.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "cache/download/ZQCDFileManager.h"
#include "cache/download/ZQCDResumeRecord.h"
#include "cache/download/ZQCDownloadManager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

// Downloads through Qt's network stack from real servers: Debian's nginx
// (ranges, ETags, rate limits, a send time-out), Python's http.server, which
// ignores ranges, and peers of our own that get ranges or bodies wrong.

using namespace DownloadTest;

namespace {

constexpr qint64 MiB = 1 << 20;

// nginx over generated files. Requests without a range are slowed down by
// folder (but "/fast/"), so that a test can act in the middle of a transfer; ranged ones,
// which continue a transfer, run at full speed. A connection that cannot take
// data for 2 s is closed.
class Origin {
public:
    // One line of the access log. Times are in seconds, and nginx writes "-" for a header the
    // client did not send, which is what ranged() relies on.
    struct Request {
        double start = 0;
        double end = 0;
        int status = 0;
        QString uri;
        QString range;
        QString ifRange;
        bool ranged() const { return range != "-"; }
    };

    bool start() {
        for (const char* folder : {"fast", "files", "slow", "paced", "big"})
            QDir(m_root.path()).mkpath(folder);
        TestSupport::NginxServer::Options options;
        options.root = m_root.path();
        // The map key is the Range header, a colon and the path. Without a range the key starts
        // with the colon, as in ":/files/a.bin", and matches a rate; with one it starts with
        // "bytes=" and falls to the default 0, which nginx takes as no limit.
        options.httpDirectives =
            R"(map "$http_range:$uri" $zq_rate { "~^:/files/" 4m; "~^:/slow/" 4m; "~^:/paced/" 8m; "~^:/big/" 8m;)"
            R"( default 0; })";
        // In /big/ the first 12 MiB go out unthrottled, so a test gets deep into a file quickly
        // and is then slowed down. The path /broken.bin is answered with a 500 and needs no file.
        options.serverDirectives = "send_timeout 2s;\n"
                                   "limit_rate $zq_rate;\n"
                                   "location /big/ { limit_rate_after 12m; }\n"
                                   "location = /broken.bin { return 500 \"broken\\n\"; }\n";
        return m_server.start(options, &m_error);
    }
    QString error() const { return m_error; }

    // Puts the bytes at the path and gives their SHA-256.
    QByteArray put(const QString& path, const QByteArray& bytes) {
        // The leading slash is cut off, so "/fast/a.bin" is written as "fast/a.bin" under the
        // root.
        EXPECT_TRUE(writeFile(m_root.filePath(path.mid(1)), bytes));
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    QUrl url(const QString& path) const { return m_server.url(path); }

    // The finished requests for the path, by their start.
    QList<Request> requests(const QString& path) const {
        QList<Request> found;
        for (const QString& line : m_server.accessLog()) {
            // Fields by position: end time, duration, status, one that is not read, path, Range,
            // then If-Range up to the field before the last. A date such as "Tue, 12 Mar 2024
            // 10:00:00 GMT" splits into six fields, which makes 13 in all, and mid(6, 13 - 7)
            // takes those six back. Fewer than eight fields is no complete entry.
            const QStringList fields = line.split(' ');
            if (fields.size() < 8 || fields[4] != path)
                continue;
            Request request;
            request.end = fields[0].toDouble();
            // The log holds the end and the duration: an end of 100.500 after 0.300 s gives a
            // start of 100.200.
            request.start = request.end - fields[1].toDouble();
            request.status = fields[2].toInt();
            request.uri = fields[4];
            request.range = fields[5];
            // A date of Last-Modified holds spaces; nginx writes quotes as \x22.
            request.ifRange = fields.mid(6, fields.size() - 7).join(' ').replace("\\x22", "\"");
            found.append(request);
        }
        // A request is logged when it ends, so a long one that began first can stand below a short
        // one that began later.
        std::sort(found.begin(), found.end(),
                  [](const Request& a, const Request& b) { return a.start < b.start; });
        return found;
    }
    // A download can end before nginx has written its log line, hence the wait. After 10 s this
    // returns whatever is there, so callers must check the size before they index.
    QList<Request> waitForRequests(const QString& path, int count) const {
        TestSupport::waitFor([&] { return requests(path).size() >= count; }, 10000);
        return requests(path);
    }

private:
    QTemporaryDir m_root;
    TestSupport::NginxServer m_server;
    QString m_error;
};

// Tells the test of each progress report, on the main thread.
class ProgressHook : public TaskObserver {
public:
    // May be empty, and then reports just pass through. Tests that cancel or pause clear it before
    // the next start, or the same condition would stop the transfer again.
    std::function<void(qint64 completed, qint64 total)> onProgress;
    void progressOfItem(const std::shared_ptr<ZQCDItemProtocol>& item,
                        const std::shared_ptr<ZQCDownloadTask>& task, qint64 completed,
                        qint64 total) override {
        TaskObserver::progressOfItem(item, task, completed, total);
        if (onProgress)
            onProgress(completed, total);
    }
};

// The download side: a manager over HTTP with its own caches folder.
class Client {
public:
    explicit Client(const QString& caches, int width = 1)
        : m_caches(caches)
        , manager(ZQCDownloadManager::make(caches))
        , downloader(manager->downloaderBy("test", width)) {}

    // Makes the task ready without starting it. The one hook observes all tasks of this client, so
    // a callback that cares which task is running has to look at the state of the task itself.
    std::shared_ptr<ZQCDownloadTask> add(const QString& identifier, const QUrl& url, const QString& location,
                                         bool resumable = true) {
        auto item =
            std::make_shared<TestItem>(m_caches, TestItem::Options{identifier, url, location, resumable});
        auto task = downloader->taskReady(item);
        task->addProgressObserver(hook);
        task->addTaskObserver(hook);
        items.push_back(item);
        return task;
    }
    // The cast holds because add() gives its tasks a TestItem and nothing else.
    static std::shared_ptr<TestItem> itemOf(const std::shared_ptr<ZQCDownloadTask>& task) {
        return std::static_pointer_cast<TestItem>(task->item());
    }
    // Waits for the item's next result.
    static std::optional<ItemResult> result(const std::shared_ptr<ZQCDownloadTask>& task, size_t count = 1,
                                            int timeoutMs = 20000) {
        // The count runs from the item's creation, not from this call. A cancelled transfer yields
        // a result as well, so after a second start of the same task the caller asks for 2 and
        // gets results()[1]. On a time-out the answer is nullopt, which callers assert on before
        // they read it.
        const auto item = itemOf(task);
        if (!TestSupport::waitFor([&] { return item->results().size() >= count; }, timeoutMs))
            return std::nullopt;
        return item->results().at(count - 1);
    }
    // The path depends on the identifier and not on the URL: two items with one identifier meet in
    // the same file, and a new client over the same caches folder finds the old one.
    QString partialOf(const QString& identifier) const {
        return ZQCDFileManager::dataDirectory(m_caches) + "/tmp/" + ZQCDFileManager::keyDigest(identifier) +
               "/partial";
    }
    QString resumeFolderOf(const QString& identifier) const {
        return ZQCDFileManager::dataDirectory(m_caches) + "/ResumeFile/" +
               ZQCDFileManager::keyDigest(identifier);
    }

private:
    QString m_caches;

public:
    // Must stay declared ahead of downloader: members are initialised in the order of declaration,
    // and downloader is obtained from manager.
    std::shared_ptr<ZQCDownloadManager> manager;
    std::shared_ptr<ZQCDownloader> downloader;
    std::shared_ptr<ProgressHook> hook = std::make_shared<ProgressHook>();
    std::vector<std::shared_ptr<TestItem>> items;
};

// Gives each test a fresh nginx, caches folder and target folder. A skip or a failed ASSERT in
// SetUp keeps the test body from running, so tests can rely on a started origin.
class NginxDownload : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestSupport::NginxServer::available())
            GTEST_SKIP() << "nginx is not installed";
        ASSERT_TRUE(origin.start()) << origin.error().toStdString();
    }

    Origin origin;
    QTemporaryDir caches;
    QTemporaryDir places;
};

// What happens in the middle of a transfer, and what nginx saw.
TEST_F(NginxDownload, TransfersEndWholeWhateverHappensMidway) {
    enum class Midway { Nothing, CancelThenStart, CancelReplaceThenStart, Pause };
    // One transfer and its outcome. Two requests mean that the download was continued:
    // secondStatus 206 says the server sent the rest, 200 that it sent the whole file because the
    // old one was gone, and 0 that no second request is expected.
    struct Case {
        const char* name;
        QString path;
        qint64 size;
        Midway midway;
        double at;    // fraction of the file when it happens
        int pauseMs;  // how long a pause lasts
        int requests; // what nginx saw
        int secondStatus;
    };
    const Case cases[] = {
        {"fresh", "/fast/fresh.bin", 12 * MiB, Midway::Nothing, 0, 0, 1, 0},
        // nginx sends the first second's worth at once (4 MiB here): what
        // happens midway happens after that.
        {"cancelled at 40 %, then started", "/files/cancel.bin", 12 * MiB, Midway::CancelThenStart, 0.4, 0, 2,
         206},
        {"origin replaced meanwhile", "/files/replaced.bin", 12 * MiB, Midway::CancelReplaceThenStart, 0.4, 0,
         2, 200},
        {"paused under a second", "/files/short.bin", 8 * MiB, Midway::Pause, 0.6, 500, 1, 0},
        // The server gives up on a connection that takes nothing for 2 s: the
        // transfer goes on by range from where it stood. (The socket buffers
        // take about 8 MiB before nginx waits: the file is long enough that
        // it waits even when the pause comes late.)
        {"paused for 5 s", "/paced/long.bin", 64 * MiB, Midway::Pause, 0.02, 5000, 2, 206},
    };
    quint32 seed = 1;
    // Where each cancelled transfer stopped.
    QList<qint64> cuts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray expected = origin.put(c.path, randomBytes(c.size, seed++));
        QTemporaryDir folder;
        // A caches folder for each case keeps one case's partial file out of the next.
        Client client(folder.path());
        const QString place = places.filePath(QFileInfo(c.path).fileName());
        const auto task = client.add(c.path, origin.url(c.path), place);
        bool acted = false;
        qint64 partialAtCancel = 0;
        client.hook->onProgress = [&](qint64 completed, qint64 total) {
            // Acts once, on the first report at or past the fraction. For 12 MiB and 0.4 that is
            // 4.8 MiB, beyond the 4 MiB that arrive at once; for 64 MiB and 0.02 it is about 1.3
            // MiB. Reports without a known total are passed over, as no fraction can be taken of
            // them.
            if (acted || total <= 0 || completed < c.at * total || c.midway == Midway::Nothing)
                return;
            // Set before acting, so that a report that comes in during the cancel or pause does
            // not act a second time.
            acted = true;
            if (c.midway == Midway::Pause) {
                client.downloader->pasue(task);
                QTimer::singleShot(c.pauseMs, [&] { client.downloader->resume(task); });
            } else {
                client.downloader->cancel(task);
            }
        };
        client.downloader->start(task);
        // The wait has room for the longest case: 5 s of pause, and 64 MiB at 8 MiB a second take
        // about 8 s more.
        std::optional<ItemResult> result = Client::result(task, 1, 30000);
        ASSERT_TRUE(result);
        if (c.midway == Midway::CancelThenStart || c.midway == Midway::CancelReplaceThenStart) {
            ASSERT_TRUE(result->error);
            EXPECT_TRUE(result->error->isCancellation());
            EXPECT_FALSE(QFileInfo::exists(place));
            // Measured between the cancel and the next start, while nothing writes to the file.
            // This size is the offset that the second request must ask for.
            partialAtCancel = QFileInfo(client.partialOf(c.path)).size();
            EXPECT_GT(partialAtCancel, 0);
            EXPECT_LT(partialAtCancel, c.size);
            // The new file has other bytes and 1000 more of them. nginx builds its ETag from the
            // change time and the length, so the tag differs even if both files were written
            // within the same second, and If-Range no longer matches.
            if (c.midway == Midway::CancelReplaceThenStart)
                expected = origin.put(c.path, randomBytes(c.size + 1000, seed++));
            client.downloader->start(task);
            result = Client::result(task, 2);
            ASSERT_TRUE(result);
        }
        EXPECT_FALSE(result->error) << result->error->message.toStdString();
        EXPECT_EQ(result->location, QUrl::fromLocalFile(place));
        EXPECT_EQ(sha256OfFile(place), expected);
        EXPECT_EQ(task->state(), ZQCDTaskStateFinished);
        // Nothing of the transfer is left behind.
        EXPECT_FALSE(QFileInfo::exists(client.resumeFolderOf(c.path)));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(client.partialOf(c.path)).absolutePath()));

        // Added for every case, as 0 where nothing was cancelled, so that the index in cuts equals
        // the index in cases.
        cuts.append(partialAtCancel);
    }

    // nginx logs a request that the client gave up on only when it next
    // writes to it: the log is read once all transfers are done.
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const qint64 partialAtCancel = cuts[i];
        const QList<Origin::Request> seen = origin.waitForRequests(c.path, c.requests);
        ASSERT_EQ(seen.size(), c.requests);
        EXPECT_FALSE(seen[0].ranged());
        EXPECT_EQ(seen[0].status, 200);
        if (c.requests == 2) {
            EXPECT_TRUE(seen[1].range.startsWith("bytes=")) << seen[1].range.toStdString();
            // "bytes=5033164-" loses its first six characters and the final dash, which leaves
            // 5033164.
            const qint64 from = seen[1].range.mid(6).chopped(1).toLongLong();
            EXPECT_GT(from, 0);
            // A paused transfer has no measured cut: where it stood when the server gave up is
            // unknown here, so just an offset above 0 is required.
            if (partialAtCancel) {
                EXPECT_EQ(from, partialAtCancel);
            }
            // A leading quote marks a strong ETag; a weak one would start with W/ and a date with
            // a letter.
            EXPECT_TRUE(seen[1].ifRange.startsWith('"')) << seen[1].ifRange.toStdString();
            EXPECT_EQ(seen[1].status, c.secondStatus);
        }
    }
}

TEST_F(NginxDownload, AnErrorAnswerIsNoDownload) {
    const struct {
        QString path;
        int status;
    } cases[] = {{"/files/missing.bin", 404}, {"/broken.bin", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        QTemporaryDir folder;
        Client client(folder.path());
        const QString place = places.filePath("error.bin");
        const auto task = client.add(c.path, origin.url(c.path), place);
        client.downloader->start(task);
        const std::optional<ItemResult> result = Client::result(task);
        ASSERT_TRUE(result);
        // The body of an error page must not pass for the file: the result carries an error and no
        // location, nothing is placed, and the resume folder stays, unlike after a success.
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->domain, "QNetworkReply");
        EXPECT_TRUE(result->location.isEmpty());
        EXPECT_EQ(task->state(), ZQCDTaskStateFailed);
        EXPECT_FALSE(QFileInfo::exists(place));
        EXPECT_TRUE(QFileInfo(client.resumeFolderOf(c.path)).isDir());
        // With an empty list value(0) gives a default Request with status 0, so the comparison
        // fails instead of reading past the end.
        EXPECT_EQ(origin.waitForRequests(c.path, 1).value(0).status, c.status);
    }
}

TEST_F(NginxDownload, ASerialDownloaderTransfersOneFileAtATime) {
    // A width of 1 lets one task run at a time; the other two wait their turn after startAll().
    Client client(caches.path(), 1);
    QList<QByteArray> expected;
    QList<std::shared_ptr<ZQCDownloadTask>> tasks;
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("/slow/serial-%1.bin").arg(i);
        expected.append(origin.put(path, randomBytes(3 * MiB, 40 + i)));
        tasks.append(client.add(path, origin.url(path), places.filePath(QFileInfo(path).fileName())));
    }
    client.downloader->startAll();
    for (const auto& task : tasks)
        ASSERT_TRUE(Client::result(task));
    QList<Origin::Request> seen;
    for (int i = 0; i < 3; ++i)
        seen.append(origin.waitForRequests(QStringLiteral("/slow/serial-%1.bin").arg(i), 1));
    ASSERT_EQ(seen.size(), 3);
    // The order in which the three run is not what is tested, so they are sorted by start before
    // neighbours are compared.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    // No request may begin before the previous one ended. The log rounds to milliseconds and the
    // start is a difference of two rounded figures, so 2 ms of slack are allowed.
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(seen[i].start, seen[i - 1].end - 0.002) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sha256OfFile(places.filePath(QStringLiteral("serial-%1.bin").arg(i))), expected[i]);

    // Pausing the one that runs lets the next one through. (nginx sends the
    // first second's worth at once: the first file is longer than that.)
    const QByteArray first = origin.put("/slow/first.bin", randomBytes(6 * MiB, 50));
    const QByteArray second = origin.put("/slow/second.bin", randomBytes(MiB / 2, 51));
    const auto a = client.add("a", origin.url("/slow/first.bin"), places.filePath("first.bin"));
    const auto b = client.add("b", origin.url("/slow/second.bin"), places.filePath("second.bin"));
    // Reports of both tasks arrive here. Asking for the state of a keeps reports of b from pausing
    // anything, and a is paused again should it ever get back to running.
    client.hook->onProgress = [&](qint64, qint64) {
        if (a->state() == ZQCDTaskStateRunning)
            client.downloader->pasue(a);
    };
    client.downloader->start(a);
    client.downloader->start(b);
    // With a width of 1, b can finish only if the paused a has given up its place. That a is still
    // suspended afterwards shows that a free place does not wake it.
    ASSERT_TRUE(Client::result(b));
    EXPECT_EQ(a->state(), ZQCDTaskStateSuspended);
    // Cleared first, or the next report would pause a again and its result would never come.
    client.hook->onProgress = {};
    client.downloader->start(a);
    ASSERT_TRUE(Client::result(a));
    EXPECT_EQ(sha256OfFile(places.filePath("first.bin")), first);
    EXPECT_EQ(sha256OfFile(places.filePath("second.bin")), second);
}

// Items of one identifier share one partial file and one resume folder: two
// downloaders that fetch two of them at once each end with their own bytes.
TEST_F(NginxDownload, TwoDownloadersOfOneIdentifierKeepTheirBytesApart) {
    // At 4 MiB a second 16 MiB take about 3 s after the first burst, long enough for the two
    // transfers to overlap.
    const QByteArray first = origin.put("/files/first.bin", randomBytes(16 * MiB, 80));
    const QByteArray second = origin.put("/files/second.bin", randomBytes(16 * MiB, 81));
    // Two clients over one caches folder: with the same identifier, both compute the same partial
    // path.
    Client one(caches.path());
    Client two(caches.path());
    const auto a = one.add("shared", origin.url("/files/first.bin"), places.filePath("first.bin"));
    const auto b = two.add("shared", origin.url("/files/second.bin"), places.filePath("second.bin"));
    one.downloader->start(a);
    two.downloader->start(b);
    for (const auto& task : {a, b}) {
        const std::optional<ItemResult> result = Client::result(task);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->error) << result->error->message.toStdString();
    }
    // Each transfer takes seconds (nginx sends 4 MiB a second after the first
    // second's worth): they ran side by side.
    const QList<Origin::Request> firstSeen = origin.waitForRequests("/files/first.bin", 1);
    const QList<Origin::Request> secondSeen = origin.waitForRequests("/files/second.bin", 1);
    // A single request each means that neither transfer was broken off and started over by the
    // other.
    ASSERT_EQ(firstSeen.size(), 1);
    ASSERT_EQ(secondSeen.size(), 1);
    // Two spans overlap when the later start lies before the earlier end: 0 to 3 and 1 to 4 do,
    // since 1 < 3.
    EXPECT_LT(qMax(firstSeen[0].start, secondSeen[0].start), qMin(firstSeen[0].end, secondSeen[0].end));
    EXPECT_EQ(sha256OfFile(places.filePath("first.bin")), first);
    EXPECT_EQ(sha256OfFile(places.filePath("second.bin")), second);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(one.partialOf("shared")).absolutePath()));
}

// Resume files that are not this transfer's own: the download starts over
// and never splices foreign bytes into the file.
TEST_F(NginxDownload, ForeignResumeDataStartsOver) {
    const QString path = "/files/foreign.bin";
    const QByteArray bytes = randomBytes(2 * MiB, 60);
    const QByteArray expected = origin.put(path, bytes);
    QProcess curl;
    // A HEAD request fetches the ETag just as nginx sends it. The records below carry this real
    // tag, so a refused case is refused for its own flaw and not for a wrong validator.
    curl.start("curl", {"-sI", origin.url(path).toString()});
    ASSERT_TRUE(curl.waitForFinished());
    QByteArray etag;
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n')) {
        if (line.toLower().startsWith("etag:"))
            etag = line.mid(5).trimmed();
    }
    ASSERT_FALSE(etag.isEmpty());

    const qint64 length = MiB;
    auto record = [&](qint64 received, const QByteArray& url) {
        ZQCDResumeRecord r;
        r.url = url;
        r.received = received;
        r.total = bytes.size();
        r.etag = etag;
        return r.toJson();
    };
    const QByteArray ours = origin.url(path).toEncoded();
    // A resume record and a partial file laid down before the start. If ranged is false, the
    // record must be rejected on the client's side, before a request is sent.
    struct Case {
        const char* name;
        QByteArray resume;
        bool prefix; // the partial holds the origin's first bytes
        bool ranged;
    };
    // In the rejected cases the partial is filled with 'x', so a single reused byte would change
    // the final hash. The fourth record claims 1000 bytes more than the 1 MiB on disk.
    const Case cases[] = {
        {"our own", record(length, ours), true, true},
        {"not JSON", "garbage", false, false},
        {"another version", QByteArray(record(length, ours)).replace("\"v\":1", "\"v\":2"), false, false},
        {"more bytes than the partial holds", record(length + 1000, ours), false, false},
        {"another address", record(length, "http://127.0.0.1:1/other.bin"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Client client(folder.path());
        const auto task = client.add("foreign", origin.url(path), places.filePath("foreign.bin"));
        // Both files have to be in place before start(), which is when the transfer decides
        // between continuing and starting over.
        Client::itemOf(task)->fileManager().saveResumeableFileByKey("foreign", c.resume);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(client.partialOf("foreign")).absolutePath()));
        ASSERT_TRUE(
            writeFile(client.partialOf("foreign"), c.prefix ? bytes.left(length) : QByteArray(length, 'x')));
        // All cases use one path and the log keeps growing, with curl's request in it too.
        // Counting first makes the last entry the one that belongs to this case.
        const int before = origin.requests(path).size();
        client.downloader->start(task);
        const std::optional<ItemResult> result = Client::result(task);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->error);
        EXPECT_EQ(sha256OfFile(places.filePath("foreign.bin")), expected);
        const QList<Origin::Request> seen = origin.waitForRequests(path, before + 1);
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.last().ranged(), c.ranged);
        if (c.ranged) {
            EXPECT_EQ(seen.last().range, QStringLiteral("bytes=%1-").arg(length));
        }
    }
}

// A program killed in the middle of a download leaves what the next one needs
// to ask only for the rest.
const char* const kKillVariable = "TANDEO_DOWNLOAD_KILL";

// The child half of the test below. The DISABLED_ prefix keeps it out of normal runs; the parent
// starts it and passes the URL, the caches folder and the target, one per line, in the environment
// variable.
TEST(DownloadKillChild, DISABLED_DownloadUntilKilled) {
    const QStringList parts = qEnvironmentVariable(kKillVariable).split('\n');
    ASSERT_EQ(parts.size(), 3);
    Client client(parts[1]);
    const auto task = client.add("big", QUrl(parts[0]), parts[2]);
    qint64 printed = 0;
    // Prints a line for each full MiB passed, also when a report jumps: from 1 printed to 3.5 MiB
    // completed it prints 2 and 3. Output to a pipe is buffered, so without the flush the parent
    // would not see the lines in time and a kill would lose them.
    client.hook->onProgress = [&](qint64 completed, qint64) {
        while (printed < completed / MiB) {
            std::printf("mib %lld\n", ++printed);
            std::fflush(stdout);
        }
    };
    client.downloader->start(task);
    // Runs until the parent kills it.
    TestSupport::waitFor([] { return false; }, 60000);
}

TEST_F(NginxDownload, AKilledProgramsNextRunAsksOnlyForTheRest) {
    const QString path = "/big/64.bin";
    const QByteArray expected = origin.put(path, randomBytes(64 * MiB, 70));
    const QString place = places.filePath("64.bin");
    // The parent waits for 16 different "mib" lines. By then the unthrottled 12 MiB are through
    // and the rest comes at 8 MiB a second, so the 64 MiB file is far from done when the child
    // dies.
    const QSet<QString> reported = TestSupport::runChildUntilKilled(
        "DownloadKillChild.*", kKillVariable,
        QStringList{origin.url(path).toString(), caches.path(), place}.join('\n'), "mib ", 16);
    ASSERT_GE(reported.size(), 16);
    EXPECT_FALSE(QFileInfo::exists(place));

    // The same caches folder and the identifier "big" lead this client to the partial file that
    // the child left.
    Client client(caches.path());
    const QString partial = client.partialOf("big");
    const qint64 kept = QFileInfo(partial).size();
    // Progress must not run ahead of the disk: what the child reported has to be in the file
    // although it had no chance to close it.
    EXPECT_GE(kept, 16 * MiB);
    const auto task = client.add("big", origin.url(path), place);
    client.downloader->start(task);
    const std::optional<ItemResult> result = Client::result(task);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(sha256OfFile(place), expected);

    const QList<Origin::Request> seen = origin.waitForRequests(path, 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].ranged());
    // The request starts exactly at the kept size. An earlier offset would fetch bytes twice, a
    // later one would leave a gap.
    EXPECT_EQ(seen[1].range, QStringLiteral("bytes=%1-").arg(kept));
    EXPECT_EQ(seen[1].status, 206);
}

// Python's http.server answers every request with the whole file: the
// resumed download starts over and ends whole.
TEST(PythonHttpServerDownload, ARangeTheServerIgnoresStartsOver) {
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir root;
    const QByteArray bytes = randomBytes(8 * MiB, 80);
    ASSERT_TRUE(writeFile(root.filePath("py.bin"), bytes));
    // Paced, so that the test can cancel in the middle; every request's
    // range headers are printed.
    const char* script = R"(
import functools, http.server, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        print('GET', self.headers.get('Range'), self.headers.get('If-Range'), flush=True)
        super().do_GET()
    def copyfile(self, source, target):
        while True:
            chunk = source.read(65536)
            if not chunk:
                return
            target.write(chunk)
            time.sleep(0.004)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)";
    QProcess python;
    python.start("python3", {"-c", script, root.path()});
    ASSERT_TRUE(python.waitForReadyRead(10000));
    const int port = python.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    QStringList lines;
    // Collects the complete lines that have arrived so far into lines, which keeps growing over
    // calls. The checks further down read lines directly, after this has been polled.
    auto requests = [&] {
        while (python.canReadLine()) {
            const QString line = QString::fromUtf8(python.readLine().trimmed());
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines;
    };

    QTemporaryDir caches;
    QTemporaryDir places;
    Client client(caches.path());
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/py.bin").arg(port));
    const auto task = client.add("py", url, places.filePath("py.bin"));
    client.hook->onProgress = [&](qint64 completed, qint64 total) {
        // Cancels at 2 MiB of 8. The state check keeps later reports from cancelling a task that
        // is no longer running.
        if (task->state() == ZQCDTaskStateRunning && total > 0 && completed >= total / 4)
            client.downloader->cancel(task);
    };
    client.downloader->start(task);
    std::optional<ItemResult> result = Client::result(task);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    // The second run passes the quarter mark as well and would be cancelled there.
    client.hook->onProgress = {};
    const qint64 kept = QFileInfo(client.partialOf("py")).size();
    EXPECT_GT(kept, 0);

    client.downloader->start(task);
    result = Client::result(task, 2);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->error);
    // The size alone would give away a whole file appended to the kept part: it would be larger
    // than 8 MiB.
    EXPECT_EQ(QFile(places.filePath("py.bin")).size(), bytes.size());
    EXPECT_EQ(sha256OfFile(places.filePath("py.bin")),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    ASSERT_TRUE(TestSupport::waitFor([&] { return requests().size() >= 2; }));
    EXPECT_EQ(lines[0], "GET None None");
    // Asked for the rest under the file's date, and got the whole file.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("GET bytes=%1- ").arg(kept))) << lines[1].toStdString();
    // http.server sends Last-Modified but no ETag, so the date is the validator left for If-Range.
    EXPECT_TRUE(lines[1].endsWith("GMT")) << lines[1].toStdString();

    // The script serves for ever and has to be killed; the wait reaps the process before its
    // QProcess is destroyed.
    python.kill();
    python.waitForFinished();
}

// A 206 that does not answer the range asked for: the download starts over
// from the first byte and ends whole.
TEST(BadRangeDownload, APartialAnswerForOtherBytesStartsOver) {
    const QByteArray bytes = randomBytes(2 * MiB, 90);
    const qint64 half = bytes.size() / 2;
    const qint64 n = bytes.size();
    const QByteArray rest = bytes.mid(half);
    struct Case {
        const char* name;
        QByteArray contentRange;
        QByteArray body;
    };
    // With n = 2097152 and half = 1048576, the first answer offers the whole file from byte 0,
    // which would give 3 MiB if it were appended. The last one is consistent in itself,
    // 1048576-2097152/2097153 with one byte more, but its total is not that of the file begun.
    const Case cases[] = {
        {"wrong offset", "bytes 0-" + QByteArray::number(n - 1) + "/" + QByteArray::number(n), bytes},
        {"garbled", "bytes x-y/z", rest},
        {"missing", QByteArray(), rest},
        {"another length",
         "bytes " + QByteArray::number(half) + "-" + QByteArray::number(n) + "/" + QByteArray::number(n + 1),
         rest + "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPlatform platform;
        // Counts the requests without a range: the first stalls, and the one that starts over must
        // get the full body.
        int plain = 0;
        platform.route("GET", "/range.bin", [&](const PlatformRequest& request) {
            PlatformResponse response;
            response.contentType = "application/octet-stream";
            response.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
            if (request.header("Range").isEmpty()) {
                response.body = bytes;
                // The first answer stops in the middle, until it is cancelled.
                if (plain++ == 0)
                    response.stallAfter = half;
            } else {
                response.status = 206;
                if (!c.contentRange.isEmpty())
                    response.headers.append(qMakePair(QByteArray("Content-Range"), c.contentRange));
                response.body = c.body;
            }
            return response;
        });
        ASSERT_TRUE(platform.start());
        QTemporaryDir caches;
        QTemporaryDir places;
        Client client(caches.path());
        const auto task =
            client.add("range", QUrl(platform.baseUrl() + "/range.bin"), places.filePath("range.bin"));
        client.hook->onProgress = [&](qint64 completed, qint64) {
            // No more than half can arrive before the stall, so the cancel always leaves exactly 1
            // MiB, and the range checked below is known in advance.
            if (completed >= half && task->state() == ZQCDTaskStateRunning)
                client.downloader->cancel(task);
        };
        client.downloader->start(task);
        ASSERT_TRUE(Client::result(task));
        client.hook->onProgress = {};
        client.downloader->start(task);
        const std::optional<ItemResult> result = Client::result(task, 2);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->error);
        EXPECT_EQ(sha256OfFile(places.filePath("range.bin")),
                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        const QList<PlatformRequest> seen = platform.requestsTo("/range.bin");
        // The cancelled request, the ranged one with the bad answer and a plain one that fetches
        // everything. The last two belong to one start: the client starts over by itself and
        // reports a single result without an error.
        ASSERT_EQ(seen.size(), 3);
        EXPECT_EQ(seen[1].header("Range"), "bytes=" + QByteArray::number(half) + "-");
        EXPECT_EQ(seen[1].header("If-Range"), "\"v1\"");
        EXPECT_TRUE(seen[2].header("Range").isEmpty());
    }
}

// A server that closes the connection in the middle of the body: the
// download fails, places nothing, and a later start asks for the rest.
TEST(TruncatedBodyDownload, AConnectionClosedMidBodyFailsAndResumesLater) {
    const QByteArray bytes = randomBytes(MiB, 100);
    // The server lives on the test's own thread and answers while events are processed, which
    // happens inside the waits of Client::result().
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QByteArray> ranges;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        // The request head may come in several pieces, so it is gathered here until the blank
        // line. It is shared with the inner lambda because this local is gone when the data
        // arrives.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, head] {
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            QByteArray range;
            for (const QByteArray& line : head->split('\n')) {
                if (line.toLower().startsWith("range:"))
                    range = line.mid(6).trimmed();
            }
            ranges.append(range);
            QByteArray answer;
            if (range.isEmpty()) {
                // Announces the full 1 MiB, sends half of it and closes, so the client can tell
                // from Content-Length that bytes are missing.
                answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size()) +
                         "\r\nETag: \"t1\"\r\nConnection: close\r\n\r\n" + bytes.left(bytes.size() / 2);
            } else {
                // "bytes=524288-" gives 524288, and the answer covers 524288-1048575/1048576,
                // again 524288 bytes.
                const qint64 from = range.mid(6).chopped(1).toLongLong();
                answer = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) +
                         "-" + QByteArray::number(bytes.size() - 1) + "/" + QByteArray::number(bytes.size()) +
                         "\r\nContent-Length: " + QByteArray::number(bytes.size() - from) +
                         "\r\nETag: \"t1\"\r\nConnection: close\r\n\r\n" + bytes.mid(from);
            }
            socket->write(answer);
            // Data still waiting to be written is sent before the connection closes, so the first
            // answer ends at exactly half.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });

    QTemporaryDir caches;
    QTemporaryDir places;
    Client client(caches.path());
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/cut.bin").arg(server.serverPort()));
    const auto task = client.add("cut", url, places.filePath("cut.bin"));
    client.downloader->start(task);
    std::optional<ItemResult> result = Client::result(task);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(task->state(), ZQCDTaskStateFailed);
    EXPECT_FALSE(QFileInfo::exists(places.filePath("cut.bin")));
    // The bytes that came before the break are kept although the download failed; the next start
    // builds on them.
    EXPECT_EQ(QFileInfo(client.partialOf("cut")).size(), bytes.size() / 2);

    client.downloader->start(task);
    result = Client::result(task, 2);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(sha256OfFile(places.filePath("cut.bin")),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The whole list is compared: one plain request, then one for the rest. A silent retry after
    // the broken connection would show up as a further entry.
    EXPECT_EQ(ranges,
              (QList<QByteArray>{QByteArray(), "bytes=" + QByteArray::number(bytes.size() / 2) + "-"}));
}

} // namespace
