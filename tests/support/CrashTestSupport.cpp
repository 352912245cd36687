/*
 * Starts the running test binary a second time and passes the cache folder to it in one
 * environment variable. The parent blocks in runChild until the child ends; the child reads the
 * folder back in crashThroughNullPointer, installs the reporter and then crashes.
 */
#include "CrashTestSupport.h"

#include "platform/crash/ZQCrashCollector.h"
#include "platform/crash/ZQCrashReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace CrashTestSupport {

namespace {
constexpr const char* ChildFolderVariable = "TANDEO_CRASH_CHILD_CACHE";
} // namespace

int runChild(const char* gtestFilter, const QString& cacheFolder) {
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray filter = QByteArray("--gtest_filter=") + gtestFilter;
    // The filter alone only selects a disabled test; gtest runs it only with this flag.
    const QByteArray disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(filter.constData()),
                    const_cast<char*>(disabled.constData()), nullptr};
    std::vector<QByteArray> variables;
    for (char** at = environ; *at; ++at)
        variables.emplace_back(*at);
    variables.push_back(QByteArray(ChildFolderVariable) + '=' + QFile::encodeName(cacheFolder));
    std::vector<char*> envp;
    // envp merely points into the strings that variables owns, so variables must stay unchanged
    // until posix_spawn has returned.
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // This is the raw status, to be taken apart with WIFSIGNALED and WTERMSIG, not an exit code.
    return status;
}

void crashThroughNullPointer() {
    const QString cache = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(cache.isEmpty());
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    ASSERT_TRUE(
        ZQCrashReporter::install(ZQCrashCollector::reportFolder(cache), ZQCrashCollector::markerPath(cache)));
    volatile int* nowhere = nullptr;
    *nowhere = 42;
}

} // namespace CrashTestSupport
