// The crash upload of the program's content at login, end to end: a child
// crashes, the program's next runs log in on the local platform, the real
// collection helper zips the report and the object-storage stand-in takes it.
#include "ZQWebRootViewController.h"
#include "CrashTestSupport.h"
#include "LocalPlatform.h"
#include "ObjectStorageStandIn.h"
#include "PlatformApi.h"
#include "TandeoMac.h"
#include "TestSupport.h"
#include "ZQCrash.h"
#include "ZQCrashLogUpload.h"
#include "platform/crash/ZQCrashCollector.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "web/container/ZQMainWebPage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray unzip(const QStringList& arguments) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), arguments);
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        ADD_FAILURE() << "unzip " << arguments.join(' ').toStdString() << " failed";
    return unzip.readAllStandardOutput();
}

class CrashUploadAtLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        ASSERT_TRUE(platform.start());
        QVariantMap values = platform.settingsOverrides(QStringLiteral("login.html"));
        values.insert(storage.settings());
        settings = std::make_unique<TestSupport::SettingsFile>(values);
    }

    // One run of the program, started as its main starts it.
    std::unique_ptr<TandeoMac> startProgram() {
        auto program = std::make_unique<TandeoMac>(
            [](const QWidget*) {
                ZQScreenArea area;
                area.visibleFrame = QRect(0, 0, 1440, 870);
                return area;
            },
            ZQCrashCollectionPlace{cache.path(), elsewhere.filePath(QStringLiteral("collection.sock")),
                                   QStringLiteral(TANDEO_CRASH_COLLECTION_PATH)});
        ZQCrash::registerCrashCollection(program->services.crashCollection.cacheFolder,
                                         program->services.userDefaults);
        program->start();
        return program;
    }

    // Logs in as a user does: the login page's link leads to the home page,
    // which sets the login cookie; with the cookie the login page goes on by itself.
    static bool logIn(TandeoMac& program) {
        bool clicked = false;
        return TestSupport::waitFor(
            [&] {
                ZQWebRootViewController* root = program.window.webRootViewController();
                if (!clicked && root && root->page() && !root->page()->isLoading() &&
                    root->page()->url().path().endsWith(QStringLiteral("/pages/login.html"))) {
                    root->page()->runJavaScript(QStringLiteral("document.getElementById('enter').click()"));
                    clicked = true;
                }
                return program.services.user.isWebLogin();
            },
            60000);
    }

    static bool crashed() {
        return QSettings().value(QLatin1String(ZQUserDefaultsKeys::TandeoCrashed)).toBool();
    }
    QString reportFolder() const { return ZQCrashCollector::reportFolder(cache.path()); }

    QTemporaryDir cache;
    QTemporaryDir elsewhere;
    LocalPlatform platform;
    PlatformApi api{platform};
    ObjectStorageStandIn storage{platform};
    std::unique_ptr<TestSupport::SettingsFile> settings;
};

// Run only as the child of the test below.
TEST(CrashUploadAtLoginChild, DISABLED_CrashesThroughNullPointer) {
    CrashTestSupport::crashThroughNullPointer();
}

// The run after a crash logs in and has the report zipped, but the storage
// refuses the zip and the run ends before it tries again: the report, the zip
// and the flag stay. The next run's login puts the zip under today's key for
// the user; then the flag is cleared and the zip and the report are gone.
TEST_F(CrashUploadAtLogin, theNextLoginUploadsTheReportsOfACrashedRunAndLosesNothingOnAFailure) {
    const int status = CrashTestSupport::runChild(
        "CrashUploadAtLoginChild.DISABLED_CrashesThroughNullPointer", cache.path());
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    ASSERT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(reportFolder()).entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QString reportPath = QDir(reportFolder()).filePath(reports[0]);
    const QByteArray report = contents(reportPath);
    ASSERT_TRUE(report.startsWith("signal 11 (SIGSEGV)\n")) << report.constData();
    EXPECT_FALSE(crashed());

    int refused = 0;
    storage.answer = [&refused](const ObjectStorageStandIn::Put&) {
        return refused++ == 0 ? ObjectStorageStandIn::error(403, "AccessDenied", "not now")
                              : PlatformResponse{};
    };
    const QString zip = ZQCrashCollector::zipPath(cache.path());
    {
        const std::unique_ptr<TandeoMac> run = startProgram();
        ASSERT_TRUE(crashed())
            << "only the first registration of a process reads the marker: this case needs "
               "a process of its own, as under ctest";
        TestSupport::LogCapture log(TestSupport::LogCapture::Pass::On);
        ASSERT_TRUE(logIn(*run));
        // The login's profile gives the id that the next run starts with.
        ASSERT_TRUE(TestSupport::waitFor([&] { return run->services.user.uid() == api.studentId; }));
        ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 1; }, 30000));
        // The refusal has come back; the run ends well before the next attempt,
        // three seconds after it.
        ASSERT_TRUE(TestSupport::waitFor([&] {
            return !log.texts(QtWarningMsg).filter(QRegularExpression("^put of .* failed:")).isEmpty();
        }));
        ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    }
    EXPECT_EQ(storage.puts().size(), 1);
    EXPECT_TRUE(crashed());
    EXPECT_EQ(contents(reportPath), report);
    EXPECT_TRUE(QFile::exists(zip));

    const std::unique_ptr<TandeoMac> run = startProgram();
    ASSERT_TRUE(logIn(*run));
    ASSERT_TRUE(TestSupport::waitFor([] { return !crashed(); }, 30000));
    ASSERT_EQ(storage.puts().size(), 2);
    const ObjectStorageStandIn::Put put = storage.puts()[1];
    EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
    // This run knew the user's id from its start.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QRegularExpression key(QStringLiteral("^TandeoCrash/%1/%2/\\d\\d:\\d\\d:\\d\\d_reports\\.zip$")
                                     .arg(today)
                                     .arg(api.studentId));
    EXPECT_TRUE(key.match(put.key).hasMatch()) << put.key.toStdString();

    const QString arrived = elsewhere.filePath(QStringLiteral("arrived.zip"));
    QFile file(arrived);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(put.body);
    file.close();
    EXPECT_TRUE(unzip({QStringLiteral("-l"), arrived}).contains(reports[0].toUtf8()));
    EXPECT_EQ(unzip({QStringLiteral("-p"), arrived, reports[0]}), report);

    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(reportPath));
    const ZQCrashLogUpload& upload = run->window.webRootViewController()->crashLogUpload();
    EXPECT_EQ(upload.crashLogZipPath(), QString());
    EXPECT_FALSE(upload.isConnected());
}

} // namespace
