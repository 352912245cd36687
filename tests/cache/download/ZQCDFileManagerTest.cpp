/*
 * Exercises the on-disk side of downloads: where resume data is stored, which resume records and
 * Content-Range headers are accepted, and which old files a sweep deletes. The tests go from the
 * file manager, through an item that uses it, to the two parsers, and end with a sweep that a
 * manager runs over files with faked ages. Each test that touches the disk builds its own
 * temporary caches folder, so no state passes from one test to the next. The sweep test runs on a
 * fake session, so its tasks need no server.
 */
#include "DownloadTestSupport.h"
#include "TestSupport.h"

#include "cache/download/ZQCDFileManager.h"
#include "cache/download/ZQCDFileValidityChecker.h"
#include "cache/download/ZQCDResumeRecord.h"
#include "cache/download/ZQCDownloadManager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DownloadTest;

namespace {

TEST(DownloadFiles, ResumeDataLivesInTheKeysFolder) {
    QTemporaryDir caches;
    ZQCDFileManager files(caches.path());
    EXPECT_EQ(files.dataPath(), caches.filePath("ZQCDownload"));
    EXPECT_TRUE(QFileInfo(files.tmpPath()).isDir());
    EXPECT_TRUE(QFileInfo(files.resumePath()).isDir());
    EXPECT_EQ(ZQCDFileManager::dataDirectory(QString()), QDir::temp().filePath("ZQCDownload"));

    // Looking up a key that saved nothing gives nothing, and makes its folder.
    const QString folder = files.resumePath() + "/" + ZQCDFileManager::keyDigest("http://host/a.zip");
    EXPECT_FALSE(files.resumeDataByKey("http://host/a.zip"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Keys that differ only before "://" share one folder.
    ASSERT_TRUE(files.saveResumeableFileByKey("http://host/a.zip", "one"));
    EXPECT_EQ(files.resumeDataByKey("https://host/a.zip"), QByteArray("one"));
    EXPECT_EQ(ZQCDFileManager::keyDigest("host/a.zip"), ZQCDFileManager::keyDigest("https://host/a.zip"));
    EXPECT_TRUE(QFileInfo(folder + "/resume.dat").isFile());

    // The folder was made under the http key and goes under the https one. A second removal finds
    // nothing and still reports success, so callers need not check first.
    EXPECT_TRUE(files.removeResumeDataByKey("https://host/a.zip"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(files.removeResumeDataByKey("https://host/a.zip"));

    // A file moved to a place under the download folder gets its folders.
    ASSERT_TRUE(writeFile(caches.filePath("loose"), "x"));
    EXPECT_TRUE(files.moveFileAt(QUrl::fromLocalFile(caches.filePath("loose")), "deep/er/file"));
    EXPECT_TRUE(QFileInfo(files.dataPath() + "/deep/er/file").isFile());
}

TEST(DownloadFiles, AResumableItemDropsItsResumeDataOnlyAfterASuccess) {
    QTemporaryDir caches;
    ZQCDResumableItem item(caches.path());
    EXPECT_EQ(item.identifier(), "ZQCDResumableItem");
    EXPECT_TRUE(item.resumable());
    EXPECT_FALSE(item.shouldRetry());
    // An error passed to downloadFinished keeps the data for a later attempt, while nullopt as the
    // error means success and drops it.
    item.saveResumeData("kept");
    item.downloadFinished({}, ZQCDError::network(2, "closed"));
    EXPECT_EQ(item.resumeData(), QByteArray("kept"));
    item.downloadFinished(QUrl::fromLocalFile(caches.filePath("x")), std::nullopt);
    // Looked up by path because a lookup by key creates the folder, as the first test shows.
    EXPECT_FALSE(QFileInfo::exists(item.fileManager().resumePath() + "/" +
                                   ZQCDFileManager::keyDigest("ZQCDResumableItem")));

    ZQCDItem neutral;
    EXPECT_EQ(neutral.identifier(), " ");
    EXPECT_FALSE(neutral.resumable());
    EXPECT_FALSE(neutral.resumeData());
}

TEST(DownloadFiles, OnlyOurOwnResumeRecordsAreTaken) {
    ZQCDResumeRecord record;
    record.url = "http://127.0.0.1:8080/a%20b.bin";
    // The numbers agree with each other: 1 MiB received of 64 MiB, and 64 << 20 is 67108864, or
    // 4000000 in hex, the tail of the ETag below.
    record.received = 1 << 20;
    record.total = 64 << 20;
    record.etag = "\"65f1-4000000\"";
    record.lastModified = "Tue, 12 Mar 2024 10:00:00 GMT";
    const std::optional<ZQCDResumeRecord> back = ZQCDResumeRecord::fromJson(record.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->url, record.url);
    EXPECT_EQ(back->received, record.received);
    EXPECT_EQ(back->total, record.total);
    EXPECT_EQ(back->ifRange(), record.etag);

    // The round trip above shows that a good record passes; each of these breaks a rule. The text
    // must be a JSON object, v the number 1, url not empty, received a whole number from 0 up to
    // total, and etag a string. With 1e300 the total is -1, so the refusal has to come from the
    // size of the number, which no 64-bit integer can hold.
    const char* refused[] = {
        "",
        "garbage",
        "[1,2]",
        R"({"v":2,"url":"http://a/b","received":1,"total":2})",
        R"({"v":"1","url":"http://a/b","received":1,"total":2})",
        R"({"url":"http://a/b","received":1,"total":2})",
        R"({"v":1,"url":"","received":1,"total":2})",
        R"({"v":1,"url":"http://a/b","received":-1,"total":2})",
        R"({"v":1,"url":"http://a/b","received":1.5,"total":2})",
        R"({"v":1,"url":"http://a/b","received":3,"total":2})",
        R"({"v":1,"url":"http://a/b","received":1e300,"total":-1})",
        R"({"v":1,"url":"http://a/b","received":1,"total":-2})",
        R"({"v":1,"url":"http://a/b","received":1,"total":2,"etag":7})",
    };
    for (const char* text : refused)
        EXPECT_FALSE(ZQCDResumeRecord::fromJson(text)) << text;

    // A weak ETag promises equivalent content, not equal bytes, so it cannot vouch for joining two
    // halves of a file. The date takes its place, and with no date there is no validator at all.
    ZQCDResumeRecord weak = record;
    weak.etag = "W/\"65f1\"";
    EXPECT_EQ(weak.ifRange(), weak.lastModified);
    weak.lastModified.clear();
    EXPECT_TRUE(weak.ifRange().isEmpty());
}

TEST(DownloadFiles, ContentRangeOfAPartialAnswer) {
    struct Case {
        const char* header;
        std::optional<ZQCDContentRange> range;
    };
    // The last position is inclusive: 100-199 of 200 ends on the final byte, while 100-200 of 200
    // points one past it. Case and outer spaces are forgiven, a space inside the range is not. An
    // unknown length (*) is refused too, and so is a number too big for 64 bits.
    const Case cases[] = {
        {"bytes 100-199/200", ZQCDContentRange{100, 199, 200}},
        {"Bytes  0-0/1 ", ZQCDContentRange{0, 0, 1}},
        {"bytes 100-199/*", std::nullopt},
        {"bytes */200", std::nullopt},
        {"bytes 100-200/200", std::nullopt},
        {"bytes 150-100/200", std::nullopt},
        {"bytes -5-10/20", std::nullopt},
        {"bytes 1-2/3/4", std::nullopt},
        {"items 1-2/3", std::nullopt},
        {"bytes 1 -2/3", std::nullopt},
        {"bytes 99999999999999999999-1/2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ZQCDContentRange> range = ZQCDContentRange::parse(c.header);
        // Presence is compared first, so inside the if below both sides hold a value.
        ASSERT_EQ(bool(range), bool(c.range)) << c.header;
        if (range) {
            EXPECT_EQ(range->first, c.range->first);
            EXPECT_EQ(range->last, c.range->last);
            EXPECT_EQ(range->complete, c.range->complete);
        }
    }
}

// Sets a file's access and change times with the system's touch.
void touch(const QString& path, const char* access, const char* change) {
    // The -m and -a options set one time each and leave the other alone. A failed ASSERT returns
    // from this helper, not from the test that called it.
    ASSERT_EQ(QProcess::execute("touch", {"-m", "-d", change, path}), 0);
    ASSERT_EQ(QProcess::execute("touch", {"-a", "-d", access, path}), 0);
}

TEST(DownloadFiles, TheSweepRemovesWhatNobodyTouchedForTwoDays) {
    QTemporaryDir caches;
    ManualClock clock;
    auto session = std::make_shared<FakeSession>();
    const auto manager = ZQCDownloadManager::make(
        caches.path(), [session] { return session; }, clock);
    // Waits out the manager's own check before any old file exists; otherwise it could delete
    // files ahead of the sweep under test.
    manager->validityCheck().waitForFinished();
    // One task still to run, one finished.
    const auto downloader = manager->serialDownloaderBy("d");
    auto item = [&](const QString& name) {
        return std::make_shared<TestItem>(
            caches.path(),
            TestItem::Options{name, QUrl("http://127.0.0.1:9/" + name), caches.filePath(name)});
    };
    downloader->taskReady(item("live"));
    // The state is set by hand, so the task counts as finished without a transfer.
    downloader->taskReady(item("done"))->changeState(ZQCDTaskStateFinished);

    const QString data = ZQCDFileManager::dataDirectory(caches.path());
    auto keyed = [&](const char* folder, const char* key, const char* file) {
        return QStringLiteral("%1/%2/%3/%4").arg(data, folder, ZQCDFileManager::keyDigest(key), file);
    };
    struct Case {
        QString path;
        const char* access;
        const char* change;
        bool kept;
    };
    // A file goes only when both its access and its change time are over two days old. Exempt are
    // .DS_Store and the files of a task still to run, found by the digest of its identifier; a
    // finished task protects nothing.
    const Case cases[] = {
        {keyed("tmp", "old", "partial"), "3 days ago", "3 days ago", false},
        {keyed("ResumeFile", "old", "resume.dat"), "3 days ago", "3 days ago", false},
        {keyed("ResumeFile", "yesterday", "resume.dat"), "1 day ago", "1 day ago", true},
        // Written yesterday, not read since: Linux leaves the access time of a write.
        {keyed("tmp", "written", "partial"), "3 days ago", "1 day ago", true},
        {keyed("tmp", "read", "partial"), "1 day ago", "3 days ago", true},
        {data + "/.DS_Store", "3 days ago", "3 days ago", true},
        {keyed("tmp", "live", "partial"), "3 days ago", "3 days ago", true},
        {keyed("ResumeFile", "live", "resume.dat"), "3 days ago", "3 days ago", true},
        {keyed("tmp", "done", "partial"), "3 days ago", "3 days ago", false},
    };
    for (const Case& c : cases) {
        // Writing comes before touch, since a write would set the change time to now.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath()));
        ASSERT_TRUE(writeFile(c.path, "bytes"));
        touch(c.path, c.access, c.change);
    }
    const QString oldFolder = QFileInfo(cases[0].path).absolutePath();
    // Aged last, because creating a file inside the folder renews its change time. The sweep must
    // still leave the folder itself and take just the file.
    touch(oldFolder, "3 days ago", "3 days ago");

    manager->checkValidity().waitForFinished();
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), c.kept) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(oldFolder).isDir());

    // A path that is not there is no error.
    ZQCDFileValidityChecker::validityCheckBy(2, caches.filePath("nowhere")).waitForFinished();
    EXPECT_TRUE(ZQCDFileValidityChecker::filesAtPath(caches.filePath("nowhere")).isEmpty());
}

} // namespace
