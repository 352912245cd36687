/*
 * Replaces the ping tool in tests with a function that makes the output for each request. A ping
 * is recorded and its output made at once, under a lock since requests may come from several
 * threads; the completion follows later through a timer in the context object's thread. The static
 * helpers and the fixture reader build the text that such a function can return.
 */
#pragma once

#include "ManualTimerSource.h"
#include "network/ping/ZQPinger.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QTimer>

// A pinger that answers with canned tool output after a short delay, and
// remembers every request (from whichever thread it came) with its time: the
// machine's, or that of timers the test moves on.
class FakePinger : public ZQPinger {
public:
    using Responder = std::function<ZQPingOutput(const ZQPingRequest&)>;

    struct Call {
        ZQPingRequest request;
        QThread* thread;
        qint64 atMs;
    };

    // The timers are not owned and must outlive the pinger. They only supply the recorded times;
    // the answer delay runs on a real QTimer either way.
    explicit FakePinger(Responder responder, int answerAfterMs = 0, const ManualTimerSource* timers = nullptr)
        : m_responder(std::move(responder))
        , m_answerAfterMs(answerAfterMs)
        , m_timers(timers) {
        m_clock.start();
    }

    void ping(const ZQPingRequest& request, QObject* context, Completion completion) override {
        ZQPingOutput output;
        {
            // The responder runs with the lock held, so it must not call calls() or setResponder()
            // on this pinger, which would deadlock.
            QMutexLocker locker(&m_lock);
            m_calls.append({request, QThread::currentThread(), nowMs()});
            output = m_responder(request);
        }
        // The lambda holds copies and not the pinger, and Qt drops it if the context is destroyed
        // first. A responder set during the delay does not alter this answer.
        QTimer::singleShot(m_answerAfterMs, context, [completion, output] { completion(output); });
    }

    void setResponder(Responder responder) {
        QMutexLocker locker(&m_lock);
        m_responder = std::move(responder);
    }

    // Returns a copy, so a test can go through it while other threads still ping. An empty host
    // selects every call.
    QList<Call> calls(const QString& host = QString()) const {
        QMutexLocker locker(&m_lock);
        QList<Call> result;
        for (const Call& call : m_calls) {
            if (host.isEmpty() || call.request.host == host)
                result << call;
        }
        return result;
    }

    qint64 nowMs() const { return m_timers ? m_timers->now() : m_clock.elapsed(); }

    static ZQPingOutput output(const QString& standardOutput, const QString& standardError = QString()) {
        ZQPingOutput out;
        // Follows ping's exit codes: 0 when a reply line with "time=" is there, 1 for silence, 2
        // when there is only an error text.
        out.exitCode = standardOutput.contains("time=") ? 0 : (standardError.isEmpty() ? 1 : 2);
        out.standardOutput = standardOutput;
        out.standardError = standardError;
        return out;
    }

    // The tool's answer to one echo request, in iputils' own words.
    static QString replyText(const QString& host, double ms, int sequence = 1) {
        // With 12.5 ms the reply line says "time=12.5 ms" and minimum, average and maximum are all
        // 12.5. The "%" of "0% packet loss" has no digit after it, so arg() leaves it alone.
        return QStringLiteral("PING %1 (%1) 56(84) bytes of data.\n"
                              "64 bytes from %1: icmp_seq=%3 ttl=64 time=%2 ms\n\n"
                              "--- %1 ping statistics ---\n"
                              "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
                              "rtt min/avg/max/mdev = %2/%2/%2/0.000 ms\n")
            .arg(host)
            .arg(ms)
            .arg(sequence);
    }

private:
    mutable QMutex m_lock;
    Responder m_responder;
    int m_answerAfterMs;
    const ManualTimerSource* m_timers;
    QElapsedTimer m_clock;
    QList<Call> m_calls;
};

// Real iputils output kept with the fixtures.
inline QString pingFixture(const QString& name) {
    // An empty name stands for a tool that printed nothing, and opens no file.
    if (name.isEmpty())
        return QString();
    QFile file(QStringLiteral(TANDEO_FIXTURES_DIR "/ping-output/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}
