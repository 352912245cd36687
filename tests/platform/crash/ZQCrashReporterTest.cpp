#include "platform/crash/ZQCrashReporter.h"
#include "platform/crash/ZQCrashArchive.h"
#include "platform/crash/ZQCrashCollector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr const char* ChildFolderVariable = "TANDEO_CRASH_CHILD_CACHE";

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs this test program on the given disabled test with the cache folder in
// its environment; answers how it ended (waitpid's status).
int runChild(const char* test, const QString& cacheFolder) {
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray filter = QByteArray("--gtest_filter=") + test;
    const QByteArray disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(filter.constData()),
                    const_cast<char*>(disabled.constData()), nullptr};
    std::vector<QByteArray> variables;
    for (char** at = environ; *at; ++at)
        variables.emplace_back(*at);
    variables.push_back(QByteArray(ChildFolderVariable) + '=' + QFile::encodeName(cacheFolder));
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

} // namespace

// Run only as the child of the test below: installs the capture and writes
// through a null pointer.
TEST(CrashReporterChild, DISABLED_CrashesThroughNullPointer) {
    const QString cache = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(cache.isEmpty());
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    ASSERT_TRUE(
        ZQCrashReporter::install(ZQCrashCollector::reportFolder(cache), ZQCrashCollector::markerPath(cache)));
    volatile int* nowhere = nullptr;
    *nowhere = 42;
}

// A crashing process dies of its own signal and leaves the marker and a report
// with the signal and a backtrace that names the crashing test; the report
// folder's zip holds it, as Debian's unzip lists it.
TEST(CrashReporterTest, CapturesACrashAndZipsTheReport) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const int status = runChild("CrashReporterChild.DISABLED_CrashesThroughNullPointer", cache.path());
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
