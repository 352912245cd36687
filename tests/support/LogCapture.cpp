/*
 * Hands each log line of the process to every living capture through one shared hub. The first
 * capture installs the hub's message handler and the last one to go restores the earlier handler.
 * The hub's mutex guards both the list of captures and the lines each has collected, so logging
 * threads and reading tests do not collide.
 */
#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace TestSupport {

// The one message handler of the captures, and the captures it feeds.
struct LogCaptureHub {
    static LogCaptureHub& shared() {
        static LogCaptureHub hub;
        return hub;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        LogCaptureHub& hub = shared();
        const LogCapture::Line line{type, QString::fromUtf8(context.category ? context.category : ""), text,
                                    qFormatLogMessage(type, context, text)};
        QtMessageHandler passTo = nullptr;
        {
            QMutexLocker locker(&hub.mutex);
            for (LogCapture* capture : std::as_const(hub.captures)) {
                capture->take(line);
                if (capture->m_pass == LogCapture::Pass::On)
                    passTo = hub.previous;
            }
        }
        // Called once, however many captures ask for it, and after the mutex is released: a
        // handler that logs in turn would otherwise deadlock.
        if (passTo)
            passTo(type, context, text);
    }

    QMutex mutex;
    QList<LogCapture*> captures;
    QtMessageHandler previous = nullptr;
};

LogCapture::LogCapture(Pass pass)
    : m_pass(pass) {
    LogCaptureHub& hub = LogCaptureHub::shared();
    QMutexLocker locker(&hub.mutex);
    // Installing again for a nested capture would return handle itself as the previous handler,
    // and passing a line on would then never end.
    if (hub.captures.isEmpty())
        hub.previous = qInstallMessageHandler(&LogCaptureHub::handle);
    hub.captures.append(this);
}

LogCapture::~LogCapture() {
    LogCaptureHub& hub = LogCaptureHub::shared();
    QMutexLocker locker(&hub.mutex);
    // Removed by address, so captures may end in any order.
    hub.captures.removeOne(this);
    if (hub.captures.isEmpty())
        qInstallMessageHandler(hub.previous);
}

// The caller, handle, already holds the mutex, which is not recursive.
void LogCapture::take(const Line& line) {
    m_lines.append(line);
}

QList<LogCapture::Line> LogCapture::lines() const {
    QMutexLocker locker(&LogCaptureHub::shared().mutex);
    return m_lines;
}

QStringList LogCapture::texts(QtMsgType type, const char* category) const {
    QStringList found;
    // Walks a copy, so lines logged meanwhile are neither seen nor held up.
    for (const Line& line : lines()) {
        if (line.type == type && (!category || line.category == QLatin1String(category)))
            found << line.text;
    }
    return found;
}

QStringList LogCapture::texts() const {
    QStringList found;
    for (const Line& line : lines())
        found << line.text;
    return found;
}

void LogCapture::clear() {
    QMutexLocker locker(&LogCaptureHub::shared().mutex);
    m_lines.clear();
}

} // namespace TestSupport
