#include "media/logs/ZQAgoraLogManager.h"
#include "LocalPlatform.h"
#include "LogCapture.h"
#include "ObjectStorageStandIn.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// 2020-05-01 10:30:00.250 UTC, 18:30:00 in the zone the tests run in.
constexpr qint64 MayFirst = 1588329000250LL;

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class AgoraLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Local time eight hours ahead of UTC, without a daylight saving rule.
        qputenv("TZ", "CST-8");
        tzset();
        ASSERT_TRUE(platform.start());
        ASSERT_TRUE(root.isValid());
        logPath = root.filePath(QStringLiteral("AgoraLog/TandeoMac"));
    }

    std::unique_ptr<ZQAgoraLogManager> makeManager() {
        return std::make_unique<ZQAgoraLogManager>(logPath, [this] { return now; });
    }

    void writeLog(const QString& relative, const QByteArray& bytes = "engine log\n") {
        const QString path = QDir(logPath).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    LocalPlatform platform;
    ObjectStorageStandIn storage{platform};
    QTemporaryDir root;
    QString logPath;
    qint64 now = MayFirst;
};

} // namespace

// One file per channel entry, named by the user and the server's time in
// local time; entries within one second share it. The engine makes the file.
TEST_F(AgoraLogTest, FilePathPerChannelEntry) {
    TestSupport::ScopedSettings settings(storage.settings());
    const auto manager = makeManager();
    const QString path = manager->directoryReadyFor(QStringLiteral("c42"), 1234);
    EXPECT_EQ(path, logPath + QStringLiteral("/c42/1234-2020-05-01 18_30_00.txt"));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
    EXPECT_FALSE(QFile::exists(path));

    now = MayFirst + 749; // the same second
    EXPECT_EQ(manager->directoryReadyFor(QStringLiteral("c42"), 1234), path);
    now = MayFirst + 750;
    EXPECT_EQ(manager->directoryReadyFor(QStringLiteral("c42"), 1234),
              logPath + QStringLiteral("/c42/1234-2020-05-01 18_30_01.txt"));
    EXPECT_EQ(manager->directoryReadyFor(QStringLiteral("A-b_9"), -7),
              logPath + QStringLiteral("/A-b_9/-7-2020-05-01 18_30_01.txt"));
}

// The channel id names a folder, so one that is anything but letters, digits,
// "_" and "-" gets no file: an error is logged and nothing is made anywhere.
TEST_F(AgoraLogTest, ChannelIdsOutsideTheFolderAreRefused) {
    TestSupport::ScopedSettings settings(storage.settings());
    const auto manager = makeManager();
    const QStringList before = filesBelow(root.path());
    const char* refused[] = {"",     "..",         "../c42",    "c42/..",       "a/b",   "/tmp/x",
                             "c 42", "c.42",       "..\\x",     "%2e%2e",       "c42\n", "é",
                             "~",    "c42;rm -rf", "$(whoami)", "c42/../../etc"};
    for (const char* id : refused) {
        const QString channel = QString::fromUtf8(id);
        SCOPED_TRACE(channel.toStdString());
        TestSupport::LogCapture critical;
        EXPECT_EQ(manager->directoryReadyFor(channel, 1234), QString());
        ASSERT_EQ(critical.texts(QtCriticalMsg).size(), 1);
        EXPECT_TRUE(critical.texts(QtCriticalMsg).first().contains(QStringLiteral("refused the channel id")))
            << critical.texts(QtCriticalMsg).first().toStdString();
    }
    EXPECT_EQ(filesBelow(root.path()), before);
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("AgoraLog"))).exists(QStringLiteral("x")));
    EXPECT_EQ(entriesOf(logPath), QStringList());
}

// Every log file goes up under "MacAgoraLog/<folder>/<name with ":" for "_">";
// the ones that arrived are deleted, a refused one stays and goes again with
// the next upload; files of other extensions are neither put nor deleted.
TEST_F(AgoraLogTest, UploadPutsEveryLogAndDeletesWhatArrived) {
    TestSupport::ScopedSettings settings(storage.settings());
    const QString refusedKey = QStringLiteral("MacAgoraLog/c42/1234-2020-05-01 18:40:00.txt");
    storage.answer = [&](const ObjectStorageStandIn::Put& put) {
        return put.key == refusedKey ? ObjectStorageStandIn::error(403, "AccessDenied", "no")
                                     : PlatformResponse{};
    };
    writeLog(QStringLiteral("c42/1234-2020-05-01 18_30_00.txt"), "first entry\n");
    writeLog(QStringLiteral("c42/1234-2020-05-01 18_40_00.txt"), "second entry\n");
    writeLog(QStringLiteral("c7/99-plain.txt"));
    writeLog(QStringLiteral("c7/deep/inner/5_1.txt"));
    writeLog(QStringLiteral("c7/notes.log"));
    writeLog(QStringLiteral("c7/UPPER.TXT"));
    const auto manager = makeManager();

    manager->upload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return filesBelow(logPath).size() == 3; }));
    // A span in which no further put may go out.
    TestSupport::watchSpan(200);
    const QStringList keys = storage.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{QStringLiteral("MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt"), refusedKey,
                             QStringLiteral("MacAgoraLog/c7/99-plain.txt"),
                             QStringLiteral("MacAgoraLog/inner/5:1.txt")}));
    EXPECT_EQ(keys.size(), 4);
    for (const auto& put : storage.puts()) {
        EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
        if (put.key == QStringLiteral("MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt")) {
            EXPECT_EQ(put.body, QByteArray("first entry\n"));
        }
    }
    EXPECT_EQ(filesBelow(logPath),
              (QStringList{QStringLiteral("c42/1234-2020-05-01 18_40_00.txt"), QStringLiteral("c7/UPPER.TXT"),
                           QStringLiteral("c7/notes.log")}));

    storage.answer = nullptr;
    manager->upload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return filesBelow(logPath).size() == 2; }));
    ASSERT_EQ(storage.puts().size(), 5);
    EXPECT_EQ(storage.puts().last().key, refusedKey);
    EXPECT_EQ(storage.puts().last().body, QByteArray("second entry\n"));
}

// A put that cannot be made or does not arrive deletes nothing.
TEST_F(AgoraLogTest, FailedUploadsKeepEveryFile) {
    // A loopback port that nobody listens on any more.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    const struct {
        const char* name;
        QVariantMap settings;
        int puts;
    } cases[] = {
        {"no key pair", storage.settingsWithoutKeys(), 0},
        {"service unreachable",
         [&] {
             QVariantMap s = storage.settings();
             s.insert(QStringLiteral("objectStorage/endpoint"), unreachable);
             return s;
         }(),
         0},
        {"refused", storage.settings(), 2},
    };
    storage.answer = [](const ObjectStorageStandIn::Put&) {
        return ObjectStorageStandIn::error(403, "InvalidAccessKeyId",
                                           "The OSS Access Key Id you provided does not exist.");
    };
    writeLog(QStringLiteral("c42/1-2020-05-01 18_30_00.txt"));
    writeLog(QStringLiteral("c43/2-2020-05-01 18_31_00.txt"));
    const QStringList files = filesBelow(logPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedSettings settings(c.settings);
        const int before = storage.puts().size();
        const auto manager = makeManager();
        TestSupport::LogCapture warnings;
        manager->upload();
        // Each put ends with one line; the callbacks follow on this thread.
        ASSERT_TRUE(
            TestSupport::waitFor([&] { return warnings.texts(QtWarningMsg).filter("failed:").size() == 2; }));
        // A span in which no further put may go out.
        TestSupport::watchSpan(200);
        EXPECT_EQ(storage.puts().size() - before, c.puts);
        EXPECT_EQ(filesBelow(logPath), files);
    }
}

// At start every entry of the log folder that holds no log file goes: channel
// folders emptied by an upload, folders of other files, stray files of other
// kinds. A log file lying loose stays for the next upload.
TEST_F(AgoraLogTest, StartRemovesWhatHoldsNoLog) {
    TestSupport::ScopedSettings settings(storage.settings());
    writeLog(QStringLiteral("a/x.log"));
    writeLog(QStringLiteral("b/1-2020-05-01 18_30_00.txt"));
    writeLog(QStringLiteral("d/e/f.txt"));
    writeLog(QStringLiteral("stray.log"));
    writeLog(QStringLiteral("stray.txt"));
    QDir().mkpath(QDir(logPath).filePath(QStringLiteral("c/empty")));
    makeManager();
    EXPECT_EQ(entriesOf(logPath), (QStringList{"b", "d", "stray.txt"}));

    // After a full upload the next start leaves an empty folder.
    auto manager = makeManager();
    manager->upload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return filesBelow(logPath).isEmpty(); }));
    EXPECT_EQ(entriesOf(logPath), (QStringList{"b", "d"}));
    manager = makeManager();
    EXPECT_EQ(entriesOf(logPath), QStringList());
}

// A web-cache log goes under its code's key; its file is left alone.
TEST_F(AgoraLogTest, WebCacheLogGoesUnderItsCode) {
    TestSupport::ScopedSettings settings(storage.settings());
    const auto manager = makeManager();
    const QString path = root.filePath(QStringLiteral("webcache.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("cache miss\n");
    file.close();
    manager->uploadWebCacheLog(7, path);
    ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 1; }));
    // A span in which no further put may go out.
    TestSupport::watchSpan(200);
    EXPECT_EQ(storage.puts().first().key, QStringLiteral("WebCache/7/Log"));
    EXPECT_TRUE(storage.puts().first().accepted);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(AgoraLogKeys, KeyOfAFile) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/logs/AgoraLog/TandeoMac/c42/1234-2020-05-01 18_30_00.txt",
         "MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt"},
        {"/logs/c42/plain.txt", "MacAgoraLog/c42/plain.txt"},
        {"/c42/__.txt", "MacAgoraLog/c42/::.txt"},
        {"/only.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQAgoraLogManager::objectKeyFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.key))
            << c.path;
}
