/*
 * Turns the quit signals into one ordinary Qt signal by way of a pipe. The handler writes a byte,
 * a notifier on the read end wakes the event loop, and the reader there emits the request. The
 * pipe and the pending flag are file-scope state because a signal handler receives no object. The
 * pipe and notifier must exist before the handlers are installed, and the handlers must be gone
 * before the pipe closes.
 */
#include "ZQQuitSignals.h"

#include <QLoggingCategory>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcQuit, "tandeo.quit")

// The pipe's two ends; -1 while no object listens.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_pending = 0;

} // namespace

void ZQQuitSignals::handle(int signal) {
    // Only async-signal-safe calls here.
    if (g_pending) {
        // The quit already asked for hangs, or the user insists.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_pending = 1;
    // The write may change errno under code the signal interrupted just before it read its own
    // value.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (g_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    }
    errno = saved;
}

ZQQuitSignals::ZQQuitSignals(QObject* parent)
    : QObject(parent) {
    // A pipe already open means another object listens, and this one stays uninstalled.
    // Non-blocking ends let the read loop stop once the pipe is empty.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuit) << "cannot watch the quit signals; they end the program without its teardown";
        return;
    }
    g_pending = 0;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ZQQuitSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = &ZQQuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &action, &m_previous[i]);
}

ZQQuitSignals::~ZQQuitSignals() {
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &m_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ZQQuitSignals::onReadable() {
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1) {
        // Later bytes are drained without another request.
        if (m_received)
            continue;
        m_received = number;
        qCInfo(lcQuit) << "signal" << m_received << "asks the program to quit";
        Q_EMIT quitRequested(m_received);
    }
}

void ZQQuitSignals::endBy(int signal) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Not reached for the quit signals, whose default ends the process.
    ::_exit(128 + signal);
}
