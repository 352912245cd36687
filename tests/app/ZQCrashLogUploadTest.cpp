#include "ZQCrashLogUpload.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "ObjectStorageStandIn.h"
#include "TestSupport.h"
#include "ZQCrashCollectionConnection.h"
#include "platform/crash/ZQCrashArchive.h"
#include "platform/crash/ZQCrashCollector.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "storage/AliOSSHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A collection service that answers what the test tells it.
class ScriptedService : public ZQCrashCollectionClient {
public:
    explicit ScriptedService(std::vector<Reply>& asked)
        : m_asked(asked) {}
    void crashCollectionWith(const QString&, Reply reply) override { m_asked.push_back(std::move(reply)); }

private:
    std::vector<Reply>& m_asked;
};

class CrashLogUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        ASSERT_TRUE(platform.start());
        settings.emplace(storage.settings());
        ASSERT_TRUE(QDir().mkpath(reportFolder()));
        defaults.setValue(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed), true);
    }

    QString reportFolder() const { return ZQCrashCollector::reportFolder(cache.path()); }
    QString crashFolder() const { return ZQCrashCollector::crashFolder(cache.path()); }
    static QString write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    bool crashed() {
        defaults.sync();
        return defaults.value(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed)).toBool();
    }

    ZQCrashLogUpload::Collaborators
    collaborators(std::function<std::unique_ptr<ZQCrashCollectionClient>()> connect) {
        return {defaults, std::move(connect), [] { return std::make_unique<AliOSSHelper>(); },
                [this] { return token; }, [] { return quint64(12345); }};
    }
    std::function<std::unique_ptr<ZQCrashCollectionClient>()> scripted() {
        return [this] {
            ++connections;
            return std::make_unique<ScriptedService>(asked);
        };
    }

    QTemporaryDir cache;
    QTemporaryDir elsewhere;
    QSettings defaults{elsewhere.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    LocalPlatform platform;
    ObjectStorageStandIn storage{platform};
    std::optional<TestSupport::ScopedSettings> settings; // once the stand-in has its port
    QString token = QStringLiteral("login-token");
    std::vector<ZQCrashCollectionClient::Reply> asked;
    int connections = 0;
};

} // namespace

// The whole way: the real helper, started because nobody listens, zips the
// reports; the first put is refused, and everything stays until the next
// attempt succeeds. Then the zip and the reports it held go and the flag
// clears; a report written meanwhile waits for the next crash upload.
TEST_F(CrashLogUploadTest, HelperZipsAndTheUploadSurvivesAFailure) {
    const QByteArray first = "signal 11 (SIGSEGV)\nbacktrace:\n/opt/TandeoMac(+0x1234)[0x5555]\n";
    const QByteArray second = "signal 6 (SIGABRT)\nbacktrace:\n";
    write(QDir(reportFolder()).filePath(QStringLiteral("crash-1.log")), first);
    write(QDir(reportFolder()).filePath(QStringLiteral("crash-2.log")), second);
    int refused = 0;
    storage.answer = [&refused](const ObjectStorageStandIn::Put&) {
        return refused++ == 0 ? ObjectStorageStandIn::error(403, "AccessDenied", "not now")
                              : PlatformResponse{};
    };
    const QString serverName = elsewhere.filePath(QStringLiteral("collection.sock"));
    ManualTimerSource timers;
    ZQCrashLogUpload upload(collaborators([&] {
                                return std::make_unique<ZQCrashCollectionConnection>(
                                    serverName, QStringLiteral(TANDEO_CRASH_COLLECTION_PATH));
                            }),
                            cache.path(), ZQSystemClock, 700, nullptr, timers);
    upload.startXPC();

    ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 1; }, 20000));
    // The refusal has been taken: the next attempt waits for its time.
    ASSERT_TRUE(TestSupport::waitFor([&] { return timers.pending() == 1; }));
    timers.advance(699);
    EXPECT_EQ(storage.puts().size(), 1);
    const QString zip = ZQCrashCollector::zipPath(cache.path());
    EXPECT_EQ(upload.crashLogZipPath(), zip);
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_TRUE(crashed());
    write(QDir(reportFolder()).filePath(QStringLiteral("crash-3.log")), "later\n");

    timers.advance(1);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !crashed(); }, 20000));
    ASSERT_EQ(storage.puts().size(), 2);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QRegularExpression key(
        QStringLiteral("^TandeoCrash/%1/12345/\\d\\d:\\d\\d:\\d\\d_reports\\.zip$").arg(today));
    for (const auto& put : storage.puts()) {
        EXPECT_TRUE(key.match(put.key).hasMatch()) << put.key.toStdString();
        EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
    }
    // What arrived is a zip of the two reports, as Debian's unzip reads it.
    const QString arrived = write(elsewhere.filePath(QStringLiteral("arrived.zip")), storage.puts()[1].body);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), arrived});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QByteArray listing = unzip.readAllStandardOutput();
    EXPECT_TRUE(listing.contains("crash-1.log") && listing.contains("crash-2.log")) << listing.constData();
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arrived, QStringLiteral("crash-1.log")});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.readAllStandardOutput(), first);

    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_EQ(QDir(reportFolder()).entryList(QDir::Files), QStringList{QStringLiteral("crash-3.log")});
    EXPECT_EQ(upload.crashLogZipPath(), QString());
    EXPECT_FALSE(upload.isConnected());
}

// The key names the local day, the user and the local time of the attempt.
TEST_F(CrashLogUploadTest, ObjectKey) {
    const qint64 at = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
    ZQCrashLogUpload upload(collaborators(scripted()), cache.path(), [at] { return at; });
    EXPECT_EQ(upload.objectKey(QStringLiteral("/somewhere/ZQCrash/reports.zip")),
              QStringLiteral("TandeoCrash/2024-03-05/12345/14:07:09_reports.zip"));
}

// Whatever the service answers that is no regular zip of the crash folder is
// neither uploaded nor deleted, and the flag stays.
TEST_F(CrashLogUploadTest, AnswersThatAreNotOurZip) {
    const QString report = write(QDir(reportFolder()).filePath(QStringLiteral("crash-1.log")), "r\n");
    const QString outside = write(elsewhere.filePath(QStringLiteral("other.zip")), "PK\x05\x06");
    ASSERT_TRUE(ZQCrashArchive::create(elsewhere.filePath(QStringLiteral("real.zip")), {report}));
    ASSERT_TRUE(QDir().mkpath(QDir(crashFolder()).filePath(QStringLiteral("folder.zip"))));
    const QString notZip = write(QDir(crashFolder()).filePath(QStringLiteral("reports.txt")), "x");
    const QString garbled = write(QDir(crashFolder()).filePath(QStringLiteral("garbled.zip")), "not a zip");
    const QString link = QDir(crashFolder()).filePath(QStringLiteral("link.zip"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("real.zip")), link));
    const QString answers[] = {
        QString(),
        QString::fromUtf8("\xff\xfe garbage"),
        QStringLiteral("reports.zip"),
        outside,
        QDir(crashFolder())
            .filePath(QStringLiteral("../../") + QFileInfo(elsewhere.path()).fileName() +
                      QStringLiteral("/other.zip")),
        QDir(crashFolder()).filePath(QStringLiteral("folder.zip")),
        notZip,
        garbled,
        link,
        QDir(crashFolder()).filePath(QStringLiteral("missing.zip")),
    };
    const QStringList before = QDir(elsewhere.path()).entryList({QStringLiteral("*.zip")}, QDir::Files) +
                               QDir(crashFolder()).entryList();
    ZQCrashLogUpload upload(collaborators(scripted()), cache.path());
    for (const QString& answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        asked.clear();
        upload.startXPC();
        ASSERT_EQ(asked.size(), 1u);
        asked[0](answer);
        // A span in which nothing may be put.
        TestSupport::watchSpan(100);
        EXPECT_TRUE(storage.puts().isEmpty());
        EXPECT_TRUE(crashed());
        EXPECT_EQ(upload.crashLogZipPath(), QString());
        EXPECT_FALSE(upload.isConnected());
    }
    EXPECT_EQ(QDir(elsewhere.path()).entryList({QStringLiteral("*.zip")}, QDir::Files) +
                  QDir(crashFolder()).entryList(),
              before);
    EXPECT_TRUE(QFile::exists(report));
}

// Nothing is asked without the flag; without a login token nothing is put and
// the flag stays; a second login asks on a new connection, and the answer to
// the replaced one is ignored.
TEST_F(CrashLogUploadTest, FlagTokenAndRepeatedLogins) {
    const QString report = write(QDir(reportFolder()).filePath(QStringLiteral("crash-1.log")), "r\n");
    const QString zip = ZQCrashCollector::collect(cache.path());
    ASSERT_FALSE(zip.isEmpty());
    ZQCrashLogUpload upload(collaborators(scripted()), cache.path(), ZQSystemClock, 50);

    defaults.setValue(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed), false);
    upload.startXPC();
    EXPECT_EQ(connections, 0);

    defaults.setValue(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed), true);
    token.clear();
    upload.startXPC();
    ASSERT_EQ(asked.size(), 1u);
    asked[0](zip);
    // A span in which nothing may be put.
    TestSupport::watchSpan(200);
    EXPECT_TRUE(storage.puts().isEmpty());
    EXPECT_TRUE(crashed());
    EXPECT_TRUE(QFile::exists(zip));

    token = QStringLiteral("login-token");
    upload.startXPC();
    upload.startXPC();
    EXPECT_EQ(connections, 3);
    ASSERT_EQ(asked.size(), 3u);
    asked[1](zip);
    // A span in which nothing may be put.
    TestSupport::watchSpan(200);
    EXPECT_TRUE(storage.puts().isEmpty());
    asked[2](zip);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !crashed(); }));
    EXPECT_EQ(storage.puts().size(), 1);
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(report));
}

// Nobody listens and the helper cannot be started: the answer is empty.
TEST_F(CrashLogUploadTest, NoHelper) {
    ZQCrashCollectionConnection connection(elsewhere.filePath(QStringLiteral("none.sock")),
                                           elsewhere.filePath(QStringLiteral("no-such-helper")), 2000);
    std::optional<QString> answer;
    connection.crashCollectionWith(cache.path(), [&answer](const QString& zip) { answer = zip; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, QString());
}

// The helper keeps no descriptor of the program that started it: once it has
// answered, a pipe the program held open without close-on-exec is closed for
// good when the program closes its end, though the helper lives on.
TEST_F(CrashLogUploadTest, HelperKeepsNoDescriptorOfTheProgram) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ZQCrashCollectionConnection connection(elsewhere.filePath(QStringLiteral("descriptors.sock")),
                                           QStringLiteral(TANDEO_CRASH_COLLECTION_PATH));
    std::optional<QString> answer;
    connection.crashCollectionWith(cache.path(), [&answer](const QString& zip) { answer = zip; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return answer.has_value(); }, 20000));
    ::close(ends[1]);
    pollfd readEnd{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&readEnd, 1, 2000), 1);
    EXPECT_TRUE(readEnd.revents & POLLHUP);
    ::close(ends[0]);
}

// A storage that never takes the zip, or a build without a key pair: each
// login makes at most three attempts, a while apart, then leaves the zip, the
// reports and the flag for the next login. Two logins in a row run one chain
// of attempts, the second login's.
TEST_F(CrashLogUploadTest, AttemptsEndAfterThreePerLogin) {
    const QString report = write(QDir(reportFolder()).filePath(QStringLiteral("crash-1.log")), "r\n");
    const QString zip = ZQCrashCollector::collect(cache.path());
    ASSERT_FALSE(zip.isEmpty());
    const struct {
        const char* name;
        QVariantMap settings;
    } rows[] = {
        {"refusingStorage", storage.settings()},
        {"noKeyPair", storage.settingsWithoutKeys()},
    };
    storage.answer = [](const ObjectStorageStandIn::Put&) {
        return ObjectStorageStandIn::error(403, "AccessDenied", "never");
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::ScopedSettings keys(row.settings);
        int attempts = 0;
        ManualTimerSource timers;
        ZQCrashLogUpload upload(
            collaborators(scripted()), cache.path(),
            [&attempts] {
                ++attempts;
                return ZQSystemClock();
            },
            250, nullptr, timers);
        // Each look moves the time on by one pause.
        const auto pausesUntil = [&](const std::function<bool()>& condition) {
            return TestSupport::waitFor([&] {
                timers.advance(250);
                return condition();
            });
        };
        const auto login = [&] {
            asked.clear();
            upload.startXPC();
            ASSERT_EQ(asked.size(), 1u);
            asked[0](zip);
        };

        login();
        ASSERT_TRUE(pausesUntil([&] { return attempts == 3 && !upload.isConnected(); }));
        EXPECT_EQ(timers.pending(), 0);
        timers.advance(800);
        EXPECT_EQ(attempts, 3);
        EXPECT_TRUE(QFile::exists(zip));
        EXPECT_TRUE(QFile::exists(report));
        EXPECT_TRUE(crashed());

        // The next login starts over; one more on top of it leaves one chain.
        login();
        ASSERT_TRUE(TestSupport::waitFor([&] { return attempts == 4; }));
        login();
        ASSERT_TRUE(pausesUntil([&] { return attempts == 7 && !upload.isConnected(); }));
        EXPECT_EQ(timers.pending(), 0);
        timers.advance(800);
        EXPECT_EQ(attempts, 7);
        EXPECT_TRUE(QFile::exists(zip));
        EXPECT_TRUE(crashed());
    }
    // Only the refusing storage was asked; the second login may have dropped
    // the put of the first before it went out.
    EXPECT_GE(storage.puts().size(), 6);
    EXPECT_LE(storage.puts().size(), 7);
}
