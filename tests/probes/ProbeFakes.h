/*
 * Replaces the ping tool and the QoS sink in probe tests. A ping looks up the host's scripted
 * answer, writes the text the tool would print, and hands it to the completion from a timer, so
 * the test needs a running event loop. Answers are read when the ping is made and must be set
 * before it. RecordedQos gives out a callback that stores records, which tests then pick by kind.
 */
#pragma once

#include "network/ping/ZQPinger.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTimer>

// A pinger whose hosts answer as the test says: after some milliseconds with
// a mean delay, with no reply lines, or never. Every run is remembered.
class ScriptedPinger : public ZQPinger {
public:
    // The defaults describe a host that fails at once: no echo, exit code 1, on the next turn of
    // the event loop. Hosts without an answer of their own get this unless a fallback is set.
    struct Answer {
        double delayMs = -1; // below 0: no echo answered
        int afterMs = 0;     // below 0: the tool never finishes
    };

    ScriptedPinger() { m_clock.start(); }

    void ping(const ZQPingRequest& request, QObject* context, Completion completion) override {
        // Noted before the answer is looked up, so runs that never finish are counted too.
        m_runs << qMakePair(request, m_clock.elapsed());
        const Answer answer = m_answers.value(request.host, m_fallback);
        if (answer.afterMs < 0)
            return;
        ZQPingOutput output;
        output.exitCode = answer.delayMs >= 0 ? 0 : 1;
        // A delay of 12.5 gives three lines with time=12.500, so the mean is again 12.5.
        if (answer.delayMs >= 0) {
            // Three iputils reply lines whose mean is the delay.
            for (int sequence = 1; sequence <= 3; ++sequence)
                output.standardOutput += QStringLiteral("64 bytes from %1: icmp_seq=%2 ttl=57 time=%3 ms\n")
                                             .arg(request.host)
                                             .arg(sequence)
                                             .arg(answer.delayMs, 0, 'f', 3);
        } else {
            output.standardOutput =
                QStringLiteral("PING %1 (%1) 56(84) bytes of data.\n\n--- %1 ping statistics "
                               "---\n3 packets transmitted, 0 received, 100% packet loss\n")
                    .arg(request.host);
        }
        // With `context` as receiver the completion is dropped if that object dies first. Even 0
        // ms completes after ping() has returned.
        QTimer::singleShot(answer.afterMs, context, [completion, output] { completion(output); });
    }

    void set(const QString& host, Answer answer) { m_answers.insert(host, answer); }
    void setFallback(Answer answer) { m_fallback = answer; }

    int runs(const QString& host = QString()) const {
        int count = 0;
        for (const auto& run : m_runs)
            count += host.isEmpty() || run.first.host == host;
        return count;
    }
    // Milliseconds since this pinger was made, on the same clock as now(), so the two can be
    // compared.
    QList<qint64> runTimes(const QString& host) const {
        QList<qint64> times;
        for (const auto& run : m_runs) {
            if (run.first.host == host)
                times << run.second;
        }
        return times;
    }
    QList<ZQPingRequest> requests() const {
        QList<ZQPingRequest> list;
        for (const auto& run : m_runs)
            list << run.first;
        return list;
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    QHash<QString, Answer> m_answers;
    Answer m_fallback;
    QList<QPair<ZQPingRequest, qint64>> m_runs;
    QElapsedTimer m_clock;
};

// Records what the endpoint services hand to their QoS recorder.
struct RecordedQos {
    QList<QPair<QString, QVariantMap>> records;

    // The callback keeps a pointer to this object, which must therefore outlive it and stay in
    // place.
    auto recorder() {
        return [this](const QString& kind, const QVariantMap& fields) { records << qMakePair(kind, fields); };
    }
    QList<QVariantMap> of(const QString& kind) const {
        QList<QVariantMap> found;
        for (const auto& record : records) {
            if (record.first == kind)
                found << record.second;
        }
        return found;
    }
};
