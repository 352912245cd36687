#pragma once

// What several benchmarks share: waiting on the event loop, the browser's
// environment for a headless run, and a page served by the local platform.

#include "LocalPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace BenchSupport {

// Runs the event loop until `done` answers true or the time is up.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop as the program's own runs it, handling each event as it
// comes and sleeping only while none is due, until `done` (asked every 5 ms)
// answers true or the time is up. QTest::qWaitFor sleeps 10 ms between passes
// of the loop, which delays what the main thread shows by up to as much.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(5);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// The embedded browser headless and without its sandbox; call before the
// application object is made.
inline void prepareHeadlessBrowser(const char* loggingRules) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", loggingRules);
}

// Serves one HTML page at `path` and starts the platform; false (said on
// stderr) when it does not start.
inline bool servePage(LocalPlatform& platform, const QString& path, const QByteArray& html) {
    platform.route("GET", path, [html](const PlatformRequest&) {
        PlatformResponse response;
        response.contentType = "text/html; charset=utf-8";
        response.body = html;
        return response;
    });
    if (!platform.start()) {
        std::fprintf(stderr, "the local platform did not start\n");
        return false;
    }
    return true;
}

} // namespace BenchSupport
