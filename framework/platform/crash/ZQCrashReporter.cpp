/*
 * Catches fatal signals and leaves a marker and a backtrace report on disk before the process
 * dies. install does the work that needs memory or Qt ahead of time: it makes the folders, fixes
 * both paths in static buffers, loads the unwinder and sets up a signal stack. Only then does it
 * register onFatalSignal, since a signal may arrive as soon as the first handler is set. The
 * handler takes its paths from those buffers and writes through the small helpers below.
 */
#include "ZQCrashReporter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};
constexpr int MaxFrames = 128;
constexpr size_t PathCapacity = 4096;

// Everything the handler needs, fixed at install: it must not allocate.
char g_reportPath[PathCapacity];
char g_markerPath[PathCapacity];
bool g_installed = false;
bool g_installOk = false;

void writeText(int fd, const char* text) {
    size_t left = std::strlen(text);
    // write may accept only part of the text, so the loop goes on with what is left.
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// Builds the digits from the back of the buffer, without printf, which is not async-signal-safe.
// For -11 the loop puts down 1 and 1, then the sign goes in front; 0 still gives one digit.
void writeNumber(int fd, long value) {
    char digits[24];
    char* end = digits + sizeof(digits) - 1;
    *end = '\0';
    char* at = end;
    const bool negative = value < 0;
    // Negating as unsigned keeps the lowest long well defined, as its positive value does not fit
    // a long.
    unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--at = '-';
    writeText(fd, at);
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGSYS:
        return "SIGSYS";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // The marker is written first and by itself, so a report that cannot be opened does not cost
    // it.
    const int marker = ::open(g_markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (marker >= 0) {
        writeText(marker, "crashed\n");
        ::close(marker);
    }
    // Appending keeps what an earlier fatal signal of this run already wrote.
    const int report = ::open(g_reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (report >= 0) {
        writeText(report, "signal ");
        writeNumber(report, signal);
        writeText(report, " (");
        writeText(report, signalName(signal));
        writeText(report, ")\ncode ");
        writeNumber(report, info ? info->si_code : 0);
        writeText(report, "\npid ");
        writeNumber(report, static_cast<long>(::getpid()));
        writeText(report, "\nbacktrace:\n");
        void* frames[MaxFrames];
        const int count = ::backtrace(frames, MaxFrames);
        ::backtrace_symbols_fd(frames, count, report);
        writeText(report, "\n");
        ::close(report);
    }
    // The default action ends the process with this signal once the handler
    // returns (the signal is blocked until then).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // The raise also ends the process for a signal that returning would not bring back, such as
    // one sent by another process.
    errno = savedErrno;
    ::raise(signal);
}

bool copyPath(const QString& path, char* into) {
    const QByteArray bytes = QFile::encodeName(path);
    // At most 4095 bytes fit, leaving room for the closing null that the copy takes along.
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= PathCapacity)
        return false;
    std::memcpy(into, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return true;
}

} // namespace

bool ZQCrashReporter::install(const QString& reportFolder, const QString& markerPath) {
    if (g_installed)
        return g_installOk;
    // Set before the work starts, so a failed first install is not tried again and later calls
    // answer false.
    g_installed = true;
    if (!QDir().mkpath(reportFolder) || !QDir().mkpath(QFileInfo(markerPath).absolutePath()))
        return false;
    // Time and process id keep runs apart, and the .log ending is what ZQCrashCollector::collect
    // looks for.
    const QString reportName =
        QStringLiteral("crash-%1-%2.log")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
            .arg(QCoreApplication::applicationPid());
    if (!copyPath(QDir(reportFolder).absoluteFilePath(reportName), g_reportPath) ||
        !copyPath(QFileInfo(markerPath).absoluteFilePath(), g_markerPath))
        return false;

    // The first backtrace loads the unwinder; in the handler it must already be there.
    void* frames[4];
    ::backtrace(frames, 4);

    // The handler's own stack, so that a stack overflow of the installing
    // (main) thread is still reported.
    static constexpr size_t StackSize = 64 * 1024;
    stack_t stack{};
    stack.ss_sp = std::malloc(StackSize); // lives as long as the process
    stack.ss_size = StackSize;
    if (!stack.ss_sp || ::sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK puts the handler on the stack just set up; without it an overflowed stack would
    // have no room for the handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : FatalSignals) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    g_installOk = true;
    return true;
}
