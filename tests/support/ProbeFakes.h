/*
 * Stands in for the ping tool and reads back network quality records, so that tests need no real
 * network. ping() notes each request with its time, looks up the answer set for the host and later
 * hands made-up tool output to the completion. Answers are looked up when ping() is called, so a
 * later set() changes only later runs. RecordedQos keeps a reference to its sink and decodes the
 * sink's events afresh at each query, so one reader also sees records that come after it was made.
 */
#pragma once

#include "ManualTimerSource.h"
#include "ZQTestEnvironment.h"
#include "network/ping/ZQPinger.h"

#include <QJsonArray>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTimer>

// A pinger whose hosts answer as the test says: after some milliseconds with
// a mean delay, with no reply lines, or never. Every run is remembered. Its
// time is the machine's, or that of timers the test moves on.
class ScriptedPinger : public ZQPinger {
public:
    // The two fields are independent: {12.5, 40} gives three lines with time=12.500 after 40 ms,
    // while {-1, 40} gives a report of full loss after the same 40 ms.
    struct Answer {
        double delayMs = -1; // below 0: no echo answered
        int afterMs = 0;     // below 0: the tool never finishes
    };

    explicit ScriptedPinger(ManualTimerSource* timers = nullptr)
        : m_timers(timers) {
        m_clock.start();
    }

    void ping(const ZQPingRequest& request, QObject* context, Completion completion) override {
        // Noted before the answer is looked up, so a run that never finishes still counts in
        // runs() and runTimes().
        m_runs << qMakePair(request, now());
        const Answer answer = m_answers.value(request.host, m_fallback);
        // The completion is dropped uncalled; the caller sees a tool that hangs.
        if (answer.afterMs < 0)
            return;
        ZQPingOutput output;
        // As with iputils ping, 0 means that replies came and 1 that none did.
        output.exitCode = answer.delayMs >= 0 ? 0 : 1;
        if (answer.delayMs >= 0) {
            // Three iputils reply lines whose mean is the delay.
            for (int sequence = 1; sequence <= 3; ++sequence)
                output.standardOutput += QStringLiteral("64 bytes from %1: icmp_seq=%2 ttl=57 time=%3 ms\n")
                                             .arg(request.host)
                                             .arg(sequence)
                                             .arg(answer.delayMs, 0, 'f', 3);
        } else {
            // One arg() call fills all three %1 places with the host. The percent sign in "100%
            // packet" is followed by a space, so it is no place marker.
            output.standardOutput =
                QStringLiteral("PING %1 (%1) 56(84) bytes of data.\n\n--- %1 ping statistics "
                               "---\n3 packets transmitted, 0 received, 100% packet loss\n")
                    .arg(request.host);
        }
        // The output is captured by value because ping() has returned by the time it is used. With
        // QTimer even an afterMs of 0 completes from the event loop and not inside ping(), and not
        // at all once the context is destroyed.
        if (m_timers)
            m_timers->start(context, answer.afterMs, false, [completion, output] { completion(output); });
        else
            QTimer::singleShot(answer.afterMs, context, [completion, output] { completion(output); });
    }

    void set(const QString& host, Answer answer) { m_answers.insert(host, answer); }
    void setFallback(Answer answer) { m_fallback = answer; }

    // An empty host counts every run: after pings of a, b and a, runs() is 3 and runs("a") is 2.
    int runs(const QString& host = QString()) const {
        int count = 0;
        for (const auto& run : m_runs)
            count += host.isEmpty() || run.first.host == host;
        return count;
    }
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
    // Milliseconds of the manual timers if there are any, otherwise since this object was made.
    // Run times are therefore best compared with each other or with now().
    qint64 now() const { return m_timers ? m_timers->now() : m_clock.elapsed(); }

private:
    // Not owned; it must outlive the pinger.
    ManualTimerSource* m_timers;
    QHash<QString, Answer> m_answers;
    Answer m_fallback;
    QList<QPair<ZQPingRequest, qint64>> m_runs;
    QElapsedTimer m_clock;
};

// The network records the endpoint services hand to a recording sink, read
// back as the builder that made each ("network:initForEpList", ...) and the
// arguments it was given; a record of another kind reads as its "ping_type"
// with its fields.
class RecordedQos {
public:
    explicit RecordedQos(const RecordingQosSink& sink)
        : m_sink(sink) {}

    // The kind is the decoded name, such as "network:initForSignal", and not the raw "PING_API",
    // which two builders share.
    QList<QVariantMap> of(const QString& kind) const {
        QList<QVariantMap> found;
        for (const auto& record : records()) {
            if (record.first == kind)
                found << record.second;
        }
        return found;
    }
    QList<QPair<QString, QVariantMap>> records() const {
        QList<QPair<QString, QVariantMap>> list;
        // Null events are skipped here because decode() dereferences what it is given.
        for (const ZQQosEventPtr& event : m_sink.events()) {
            if (event)
                list << decode(event);
        }
        return list;
    }
    bool isEmpty() const { return records().isEmpty(); }

    static QPair<QString, QVariantMap> decode(const ZQQosEventPtr& event) {
        return decode(event->params.value("network").toObject());
    }

private:
    // A missing object or field reads as an empty string, 0 or false instead of failing, so a test
    // that expects such a value cannot tell it from an absent one.
    static QPair<QString, QVariantMap> decode(const QJsonObject& network) {
        const QString type = network.value("ping_type").toString();
        const QJsonObject api = network.value("pingApi").toObject();
        const QJsonObject ep = network.value("pingEp").toObject();
        // The inner type tells the two builders apart: "API_CLASSROOM_SIGNAL" with the sub_event
        // "PING_API_RESUME" reads as "network:initForSignal" with isResume true.
        if (type == "PING_API")
            return {api.value("type") == "API_CLASSROOM_SIGNAL" ? "network:initForSignal"
                                                                : "network:initForEpList",
                    {{"url", api.value("url").toString()},
                     {"isResume", api.value("sub_event") == "PING_API_RESUME"}}};
        if (type == "PING_TEST_SWITCH") {
            const QJsonObject node = network.value("pingEpSwitch").toObject();
            return {"network:initForSwitch",
                    {{"nodeType", node.value("node_type").toInteger()},
                     {"nodeUrl", node.value("node_url").toString()}}};
        }
        if (type == "PING_TEST")
            return {"network:initForPingTest",
                    {{"pings", network.value("pingEpTest").toArray().toVariantList()}}};
        if (type == "PING_TEST_SUCCESS")
            return {"network:initForPTSuccessed",
                    {{"ep", ep.value("ep").toString()}, {"range", ep.value("range").toInt()}}};
        if (type == "PING_TEST_FAIL")
            return {"network:initForPTFailed", {}};
        if (type == "PING_NORMAL")
            return {"network:initForPingNormal",
                    {{"success", ep.value("sub_event") == "PING_EP_SUCCESS"},
                     {"ep", ep.value("ep").toString()},
                     {"range", ep.value("range").toInt()}}};
        // An event without a "network" object ends here too, as an empty name with an empty map.
        return {type, network.toVariantMap()};
    }

    const RecordingQosSink& m_sink;
};
