// The courseware cache manager and its replay twin: resource lists from the
// local platform, files from Debian's nginx, archives made by Debian's zip.
#include "cache/manager/ZQCacheManager.h"
#include "CacheTestSupport.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "NginxServer.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQCacheFileModel.h"
#include "cache/config/ZQWebDataPollingTask.h"
#include "cache/manager/ZQCacheForReplayManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/ZQWebCacheInfoModel.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kListPath = "/vorn/api/v1/course/nativeCacheRes";
const QString kConfigPath = "/vorn/api/v1/course/nativeCacheResConfig";

// A file that cannot be opened gives a marker text, so a failed comparison tells a missing file
// from an empty one.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the platform, web server, cache services and hand-moved timers anew for each test, but no
// manager. A test first sets the platform's answers with answerList and then creates its manager,
// since the manager's requests go to those routes.
class CacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        // The overrides are taken from the started platform and are in place before the
        // environment and the cache services are built.
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env = std::make_unique<ZQTestEnvironment>();
        env->loginInClassroom();
        cache = std::make_unique<CacheTestServices>(env->qos, timers);
        ASSERT_TRUE(TestSupport::NginxServer::available());
        www = cache->folder.filePath("www");
        TestSupport::writeFile(www + "/course/pptStatic/u1/a.css", "body{}");
        TestSupport::writeFile(www + "/course/pptStatic/u1/img/b.png", QByteArray(3000, 'b'));
        TestSupport::writeFile(www + "/units/1.js", "one");
        TestSupport::writeFile(www + "/units/2.js", "two");
        TestSupport::writeFile(www + "/files/plain.zip", "not an archive");
        TestSupport::writeFile(www + "/files/again.png", "again");
        TestSupport::writeFile(www + "/named/clip.mp4", "named");
        TestSupport::writeFile(www + "/slow/long.bin", QByteArray(64 * 1024, 'l'));
        QProcess zip;
        // Zipping from inside the course folder makes the entries begin with pptStatic/, which is
        // the path they are later looked up by. The files must have been written before this
        // point.
        zip.setWorkingDirectory(www + "/course");
        zip.start("zip", {"-r", "-q", "../files/course.zip", "pptStatic"});
        ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0)
            << zip.readAllStandardError().toStdString();
        QString error;
        TestSupport::NginxServer::Options options;
        options.root = www;
        // At 32 KiB a second the 64 KiB file needs about two seconds, long enough to enter a class
        // in the middle of it. The second location suggests a file name that climbs three folders
        // up.
        options.serverDirectives = "location /slow/ { limit_rate 32k; }\n"
                                   "location /named/ { add_header Content-Disposition 'attachment; "
                                   "filename=\"../../../escaped.txt\"'; }\n";
        ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();
        // The port is known only once nginx runs, so everything that contains an address is made
        // after the start, the list file below included.
        host = QStringLiteral("127.0.0.1:%1").arg(nginx.port());
        // The 7 is an entry that is no address, placed beside two good ones.
        TestSupport::writeFile(www + "/units/list.json",
                               QJsonDocument(QJsonArray{url("/units/1.js"), url("/units/2.js"), 7}).toJson());
        // Maps the server's host and port to the folder cdn, so that its /units/1.js is cached as
        // cdn/units/1.js, and the MD5 of that path is its key in the index.
        domains = {{"cdn", {host}}};
        cache->store.setWebCacheDomains(domains);
    }
    void TearDown() override {
        // The managers go while the services handed to them still exist. Only then are the
        // outstanding database statements waited for, with the cache still alive.
        manager.reset();
        replay.reset();
        cache->waitForStatements();
    }

    QString url(const QString& path) const { return nginx.url(path).toString(); }
    ZQCacheManagerServices services() {
        // The values are matched by position, so their order has to follow ZQCacheManagerServices.
        return {env->sender, env->user, cache->store, cache->index, cache->files, env->qos, timers};
    }
    ZQCacheManager& make() {
        // Gives the index one row before the manager exists. The class test finds it again by this
        // key when the index is read into memory.
        cache->index.updateDataWithMd5Key(MD5::md5("cdn/units/old.js"), "cdn/units/old.js");
        manager = std::make_unique<ZQCacheManager>(services());
        manager->setupConfigDomains(domains);
        return *manager;
    }
    // Any status other than 200 is sent with an empty object in place of the list. The body is
    // captured by value because the route answers after this function has returned.
    void answerList(const QJsonArray& list, int status = 200) {
        const QByteArray body = QJsonDocument(QJsonObject{{"code", 200}, {"data", list}}).toJson();
        platform.route("GET", kListPath, [body, status](const PlatformRequest&) {
            return PlatformResponse::json(status == 200 ? body : QByteArray("{}"), status);
        });
    }
    int recorded(const QString& kind) const {
        int count = 0;
        // A null event counts as 0 and is not dereferenced.
        for (const ZQQosEventPtr& event : env->qos.events())
            count += event && event->subEvent() == kind;
        return count;
    }
    std::optional<QString> cached(const QString& subPath) {
        return cache->files.filePathWithLocalSubPath(subPath);
    }
    int requestsOf(const QString& path) const {
        int count = 0;
        // The path is taken as the fifth field of a log line, so this depends on the log format
        // the server is set up with. For a shorter line value(4) gives an empty string, which
        // matches no path.
        for (const QString& line : nginx.accessLog())
            count += line.split(' ').value(4) == path;
        return count;
    }

    // Members are destroyed from the bottom up, so the cache services go before the timers and the
    // environment they were built with, and the platform goes last.
    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    ManualTimerSource timers;
    std::unique_ptr<CacheTestServices> cache;
    TestSupport::NginxServer nginx;
    QString www;
    QString host;
    LocalPath::Domains domains;
    std::unique_ptr<ZQCacheManager> manager;
    std::unique_ptr<ZQCacheForReplayManager> replay;
};

TEST_F(CacheManagerTest, DownloadsAListsFilesIntoTheCache) {
    // A row whose file was deleted behind the cache's back.
    cache->index.updateDataWithMd5Key(MD5::md5("cdn/files/again.png"), "cdn/files/again.png");
    // Mixes good entries with a missing list, a missing file, an archive type in capitals and a
    // value that is no object. The bad ones must not keep the others from arriving.
    answerList({QJsonObject{{"type", "zip"}, {"url", url("/files/course.zip")}, {"group", "g"}},
                QJsonObject{{"type", "list"}, {"url", url("/units/list.json")}, {"group", "g2"}},
                QJsonObject{{"type", "list"}, {"url", url("/units/none.json")}, {"group", "g3"}},
                QJsonObject{{"type", "ZIP"}, {"url", url("/files/plain.zip")}},
                QJsonObject{{"type", "file"}, {"url", url("/files/missing.png")}},
                QJsonObject{{"type", "file"}, {"url", url("/files/again.png")}},
                QJsonObject{{"type", "file"}, {"url", url("/named/clip.mp4")}}, QJsonValue("no item")});
    ZQCacheManager& cacheManager = make();
    cacheManager.getNewCacheRes();
    const QString data = cache->files.dataPath();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            // The three errors correspond to the three tries at missing.png. Waiting for them
            // together with all the files makes the checks below independent of the order in which
            // downloads end.
            return recorded("DOWNLOAD_ERROR") == 3 && cached("cdn/files/course.zip") &&
                   cached("cdn/units/2.js") && cached("cdn/units/1.js") && cached("cdn/files/plain.zip") &&
                   cached("cdn/files/again.png") && cached("cdn/named/clip.mp4");
        },
        30000))
        << recorded("DOWNLOAD_ERROR");
    // The archive's entries lie as unzip would put them, keyed by their paths.
    EXPECT_EQ(read(data + "/pptStatic/u1/a.css"), "body{}");
    EXPECT_EQ(cached("pptStatic/u1/img/b.png"), std::optional<QString>(data + "/pptStatic/u1/img/b.png"));
    EXPECT_EQ(read(data + "/cdn/units/1.js"), "one");
    // An item whose type is "ZIP" is a plain file.
    EXPECT_EQ(read(data + "/cdn/files/plain.zip"), "not an archive");
    // The 404 was tried three times, never placed, and stays queued.
    EXPECT_EQ(requestsOf("/files/missing.png"), 3);
    EXPECT_FALSE(QFileInfo::exists(data + "/cdn/files/missing.png"));
    QList<QString> queued;
    for (const auto& item : cacheManager.filesInQueue())
        queued << item->url();
    EXPECT_EQ(queued, QList<QString>{url("/files/missing.png")});
    // The content of plain.zip is no archive, so an attempt to unpack it would have shown up here.
    EXPECT_EQ(recorded("UNZIP_ERROR"), 0);
    // A suggested name is only ever a name inside the download's own folder.
    EXPECT_EQ(read(data + "/cdn/named/clip.mp4"), "named");
    for (const QString& folder :
         {cache->folder.path(), cache->index.cachesDirectory(), cache->files.downloadTemporaryPath()})
        EXPECT_FALSE(QFileInfo::exists(folder + "/escaped.txt")) << folder.toStdString();
    // Nothing of the downloads is left behind.
    QStringList left;
    // The folders themselves may remain; only files inside them make the check fail.
    for (const QString& folder :
         QDir(cache->files.downloadTemporaryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        left << QDir(cache->files.downloadTemporaryPath() + "/" + folder).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList());
}

TEST_F(CacheManagerTest, EnteringAClassCancelsDownloadsSilentlyAndLeavingResumesThem) {
    // The file takes two seconds at least to come.
    answerList({QJsonObject{{"type", "file"}, {"url", url("/slow/long.bin")}}});
    ZQCacheManager& cacheManager = make();
    // The spy is set up before the request, so that the signal cannot come too early to be
    // counted.
    QSignalSpy queued(&cacheManager, &ZQCacheManager::itemQueued);
    cacheManager.getNewCacheRes();
    ASSERT_TRUE(TestSupport::waitFor([&] { return queued.count() == 1; }));
    ASSERT_TRUE(cacheManager.downloader());
    EXPECT_EQ(cacheManager.downloader()->runningTasks(), 1);

    cacheManager.enterClass(true, false);
    EXPECT_FALSE(cacheManager.startDownload());
    EXPECT_EQ(recorded("ENTER_ROOM_STOP_DOWNLOAD"), 1);
    EXPECT_EQ(cacheManager.downloader()->runningTasks(), 0);
    // The cancelled item keeps its place in the queue, and that is what the download after the
    // class starts from.
    EXPECT_TRUE(cacheManager.hasQueued(url("/slow/long.bin")));
    // The index is in memory for the class.
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return cache->index.dataDicM().contains(MD5::md5("cdn/units/old.js")); }));

    // Leaving without a new list downloads the queue again.
    cacheManager.enterClass(false, false);
    EXPECT_TRUE(cacheManager.startDownload());
    // The copy of the index in memory is dropped again when the class ends.
    EXPECT_TRUE(cache->index.dataDicM().isEmpty());
    // Still one task, so leaving the class and calling startDownload did not begin the same item
    // twice.
    EXPECT_EQ(cacheManager.downloader()->runningTasks(), 1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return cached("cdn/slow/long.bin").has_value(); }, 30000));
    EXPECT_FALSE(cacheManager.hasQueued(url("/slow/long.bin")));
    // The full size shows that the part received before the cancellation did not end up as the
    // cached file.
    EXPECT_EQ(read(cache->files.dataPath() + "/cdn/slow/long.bin").size(), 64 * 1024);
    // Stopping for a class is recorded under its own name and not as a failed download.
    EXPECT_EQ(recorded("DOWNLOAD_ERROR"), 0);
}

TEST_F(CacheManagerTest, ItemsOfAListAnsweredDuringAClassWaitInTheQueue) {
    answerList({QJsonObject{{"type", "file"}, {"url", url("/units/1.js")}}});
    ZQCacheManager& cacheManager = make();
    // The class is entered before the list is requested, so the answer arrives while downloads are
    // held back.
    cacheManager.enterClass(true, false);
    QSignalSpy queued(&cacheManager, &ZQCacheManager::itemQueued);
    cacheManager.startCacheDataPolling();
    ASSERT_TRUE(TestSupport::waitFor([&] { return queued.count() == 1; }));
    EXPECT_EQ(recorded("REFRESH_RES_LIST"), 1);
    // The downloader may not have been created yet, so a null one is accepted as well as one
    // without running tasks.
    EXPECT_TRUE(!cacheManager.downloader() || cacheManager.downloader()->runningTasks() == 0);
    // No new list is answered after this; the queued item alone leads to the download.
    cacheManager.enterClass(false, false);
    ASSERT_TRUE(TestSupport::waitFor([&] { return cached("cdn/units/1.js").has_value(); }));
    EXPECT_FALSE(cacheManager.hasQueued(url("/units/1.js")));
}

TEST_F(CacheManagerTest, FailedListRequestsEndABurstOfThreeAndThePeriodGoesOn) {
    answerList({}, 500);
    ZQCacheManager& cacheManager = make();
    QSignalSpy answered(&cacheManager, &ZQCacheManager::listAnswered);
    // The one-shot request asks again at once, twice.
    cacheManager.getNewCacheRes();
    ASSERT_TRUE(TestSupport::waitFor([&] { return answered.count() == 3; }));
    // wait returns false when no signal comes within 300 ms of real time, which shows that a
    // fourth request does not follow.
    EXPECT_FALSE(answered.wait(300));
    EXPECT_EQ(platform.requestsTo(kListPath).size(), 3);
    ASSERT_TRUE(cacheManager.pollingTask());
    EXPECT_EQ(cacheManager.pollingTask()->intervalSeconds(), 10);

    // The polling task's failures are retried 5 s apart.
    platform.clearRequests();
    // The spy is a list of signals, so clearing it starts the count at 0 again, in step with the
    // cleared requests.
    answered.clear();
    cacheManager.startCacheDataPolling();
    ASSERT_TRUE(TestSupport::waitFor([&] { return answered.count() == 1; }));
    for (int retry = 2; retry <= 3; ++retry) {
        // The timers count in milliseconds. At 4999 the platform has still seen only the earlier
        // requests, and one more millisecond brings the retry. The answer itself crosses a real
        // connection, so it is waited for in real time.
        timers.advance(4999);
        EXPECT_EQ(platform.requestsTo(kListPath).size(), retry - 1);
        timers.advance(1);
        ASSERT_TRUE(TestSupport::waitFor([&] { return answered.count() == retry; })) << retry;
    }
    // The burst is over; the timer restarted by the last retry polls 10 s after it.
    timers.advance(9999);
    EXPECT_FALSE(answered.wait(300));
    EXPECT_EQ(platform.requestsTo(kListPath).size(), 3);
    // 9999 + 1 = 10000 ms, the interval checked above, brings the fourth answer.
    timers.advance(1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return answered.count() == 4; }));
}

TEST_F(CacheManagerTest, TheReplayTwinPreloadsOneLessonsResources) {
    replay = std::make_unique<ZQCacheForReplayManager>(services());
    QList<double> reported;
    replay->startDownloadWithClassroomId("lesson-9", [&](double progress) { reported << progress; });
    // With nothing to download yet, the full progress is reported at once, before the call
    // returns.
    EXPECT_EQ(reported, QList<double>{1.0});
    EXPECT_EQ(replay->classroomId(), "lesson-9");

    platform.route("GET", kConfigPath, [this](const PlatformRequest&) {
        return PlatformResponse::json(
            QJsonDocument(QJsonObject{{"code", 200},
                                      {"data", QJsonObject{{"upResTimer", 2},
                                                           {"dir", QJsonObject{{"cdn", QJsonArray{host}}}}}}})
                .toJson());
    });
    // The same address is listed twice, yet a single judged task is expected.
    answerList({QJsonObject{{"type", "file"}, {"url", url("/units/1.js")}},
                QJsonObject{{"type", "file"}, {"url", url("/units/1.js")}}});
    QSignalSpy judged(replay.get(), &ZQCacheForReplayManager::taskJudged);
    // This one call sets off the whole chain: the configuration is fetched, then the list for the
    // lesson set above, then the file.
    replay->getConfig();
    ASSERT_TRUE(TestSupport::waitFor([&] { return judged.count() == 1; }));
    // The 2 from the configuration is stored as 120, sixty times as much.
    EXPECT_EQ(cache->store.upResTimer(), 120);
    const PlatformRequest sent = platform.requestsTo(kListPath).first();
    EXPECT_EQ(sent.query().queryItemValue("classroomId"), "lesson-9");
    EXPECT_EQ(sent.query().queryItemValue("subject"), "math");
    EXPECT_EQ(cached("cdn/units/1.js"), std::optional<QString>(cache->files.dataPath() + "/cdn/units/1.js"));
    EXPECT_EQ(replay->progress(), 1.0);
    // Nothing stored the progress block: no report came after the first.
    EXPECT_EQ(reported, QList<double>{1.0});
    EXPECT_EQ(recorded("DOWNLOAD_ERROR") + recorded("REFRESH_RES_LIST"), 0);
}

} // namespace
