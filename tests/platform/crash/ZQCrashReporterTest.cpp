#include "platform/crash/ZQCrashReporter.h"
#include "CrashTestSupport.h"
#include "platform/crash/ZQCrashArchive.h"
#include "platform/crash/ZQCrashCollector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Run only as the child of the test below: installs the capture and writes
// through a null pointer.
TEST(CrashReporterChild, DISABLED_CrashesThroughNullPointer) {
    CrashTestSupport::crashThroughNullPointer();
}

// A crashing process dies of its own signal and leaves the marker and a report
// with the signal and a backtrace that names the crashing test; the report
// folder's zip holds it, as Debian's unzip lists it.
TEST(CrashReporterTest, CapturesACrashAndZipsTheReport) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const int status =
        CrashTestSupport::runChild("CrashReporterChild.DISABLED_CrashesThroughNullPointer", cache.path());
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    EXPECT_TRUE(QFile::exists(ZQCrashCollector::markerPath(cache.path())));
    const QStringList reports =
        QDir(ZQCrashCollector::reportFolder(cache.path())).entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QByteArray report =
        contents(QDir(ZQCrashCollector::reportFolder(cache.path())).filePath(reports[0]));
    EXPECT_TRUE(report.startsWith("signal 11 (SIGSEGV)\n")) << report.constData();
    EXPECT_TRUE(report.contains("backtrace:\n")) << report.constData();
    // The frames are the program's own: the test body's symbol is among them.
    EXPECT_TRUE(report.contains("tests_platform_crash(")) << report.constData();
    EXPECT_GE(report.count('\n'), 8) << report.constData();

    const QString zip = ZQCrashCollector::collect(cache.path());
    ASSERT_EQ(zip, ZQCrashCollector::zipPath(cache.path()));
    EXPECT_EQ(ZQCrashArchive::entries(zip), std::optional<QStringList>(reports));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0);
    EXPECT_TRUE(unzip.readAllStandardOutput().contains(reports[0].toUtf8()));
    QProcess test;
    test.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, reports[0]});
    ASSERT_TRUE(test.waitForFinished(10000));
    EXPECT_EQ(test.readAllStandardOutput(), report);
}

// Without reports, or with a folder that is no absolute path, nothing is zipped.
TEST(CrashReporterTest, NothingToCollect) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    EXPECT_EQ(ZQCrashCollector::collect(cache.path()), QString());
    ASSERT_TRUE(QDir().mkpath(ZQCrashCollector::reportFolder(cache.path())));
    EXPECT_EQ(ZQCrashCollector::collect(cache.path()), QString());
    EXPECT_EQ(ZQCrashCollector::collect(QStringLiteral("relative/cache")), QString());
    EXPECT_EQ(ZQCrashCollector::collect(QString()), QString());
    EXPECT_FALSE(QFile::exists(ZQCrashCollector::zipPath(cache.path())));
}
