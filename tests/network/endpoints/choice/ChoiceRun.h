/*
 * Runs one choice by ZQChooseEpManager inside a test, with scripted delays in place of the ping
 * tool and a LocalPlatform answering the requests. A test builds a ChoiceRun, checks started, sets
 * scripts, answers or timings, and then calls start(), which hands the timings and the shared
 * pinger to a new manager. From there the event loop drives the choice, and handler() appends what
 * the manager shows at each call to calls. Tests wait on that list, on the hosts pinged and on the
 * requests the platform recorded.
 */
#pragma once

#include "FakePinger.h"
#include "LocalPlatform.h"
#include "ProbeApi.h"
#include "ProbeFakes.h"
#include "SignalApi.h"
#include "TestSupport.h"
#include "network/endpoints/choice/ZQChooseEpManager.h"

#include <QHash>
#include <cfloat>
#include <memory>
#include <optional>

// Ping answers by host: each run of a host takes its host's next delay (below
// 0: no echo answered), the last one standing for every run after it. Hosts
// without a script never answer an echo.
class PingScript {
public:
    PingScript()
        : pinger(std::make_shared<FakePinger>([state = m_state](const ZQPingRequest& request) {
            QList<double>& delays = (*state)[request.host];
            // With {12, 15, 20} the runs get 12, 15, 20 and then 20 again, since the last entry is
            // read but not taken. A host without a script gets an empty list inserted here and
            // answers -1.
            const double ms = delays.isEmpty()     ? -1
                              : delays.size() == 1 ? delays.first()
                                                   : delays.takeFirst();
            return output(request.host, ms);
        })) {}

    // Replaces what is left of the host's delays, even between two runs, because the pinger's
    // lambda reads the same hash.
    void set(const QString& host, const QList<double>& delays) { (*m_state)[host] = delays; }

    // The hosts pinged so far, in order.
    QStringList hosts() const {
        QStringList list;
        for (const FakePinger::Call& call : pinger->calls())
            list << call.request.host;
        return list;
    }

    static ZQPingOutput output(const QString& host, double ms) {
        if (ms < 0)
            return FakePinger::output(QStringLiteral("PING %1 (%1) 56(84) bytes of data.\n\n--- %1 ping "
                                                     "statistics ---\n3 packets transmitted, 0 received, "
                                                     "100% packet loss, time 2002ms\n")
                                          .arg(host));
        QString text = QStringLiteral("PING %1 (%1) 56(84) bytes of data.\n").arg(host);
        // Three equal times make the mean the scripted delay itself: 12 gives three lines with
        // time=12.
        for (int sequence = 1; sequence <= 3; ++sequence)
            text += QStringLiteral("64 bytes from %1: icmp_seq=%2 ttl=57 time=%3 ms\n")
                        .arg(host)
                        .arg(sequence)
                        .arg(ms);
        return FakePinger::output(text);
    }

private:
    // Must stay above pinger: members are initialized in declaration order, and the constructor's
    // lambda copies this pointer. The copy keeps the script alive as long as the pinger.
    std::shared_ptr<QHash<QString, QList<double>>> m_state =
        std::make_shared<QHash<QString, QList<double>>>();

public:
    std::shared_ptr<FakePinger> pinger;
};

// One endpoint choice against a local platform with its own signal node,
// endpoint list and terminal report, pings from a script, and short paces.
struct ChoiceRun {
    // What the owner's handler saw at one call.
    struct Call {
        quint64 code;
        QString ep;
        double time;
        qint64 nodeType;
        QString nodeUrl;
    };

    explicit ChoiceRun(ZQUserManager::UserType role = ZQUserManager::Student) {
        // ASSERT_TRUE cannot be used in a constructor, so the result is kept for the test to check
        // first.
        started = platform.start();
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env = std::make_unique<ZQTestEnvironment>();
        env->login(4242, role);
        env->qosContext.setClassroomId(QStringLiteral("room-77"));
        // A minute between polls leaves a test with the first one only, unless it shortens this
        // before start().
        timings.signalIntervalMs = 60000;
        timings.listRetryDelayMs = 30;
        timings.sweep.sweepTimeoutMs = 400;
        timings.sweep.retryDelayMs = 30;
        timings.rePingIntervalMs = 30;
    }

    ZQChooseEpManager::Handler handler() {
        return [this](ZQChooseEpManager* m) {
            calls << Call{m->contextType(), m->bestEp(), m->bestEpTime(), m->nodeType(), m->nodeUrl()};
        };
    }

    void start(const QString& roomId = QStringLiteral("room-77")) {
        manager =
            std::make_unique<ZQChooseEpManager>(env->sender, env->user, pings.pinger, env->qos, timings);
        manager->startWithRoomId(roomId, handler());
    }

    QList<quint64> codes() const {
        QList<quint64> list;
        for (const Call& call : calls)
            list << call.code;
        return list;
    }
    QList<PlatformRequest> terminalReports() const {
        QList<PlatformRequest> found;
        for (const PlatformRequest& request : platform.requests()) {
            if (request.path().startsWith(QLatin1String(SignalApi::TerminalPath)))
                found << request;
        }
        return found;
    }
    // The running choice's state; none before the first answered poll.
    std::optional<quint64> state() const {
        if (!manager || !manager->epContext())
            return std::nullopt;
        return manager->epContext()->state();
    }
    int listFetches() const { return platform.requestsTo(ProbeApi::EpListPath).size(); }
    RecordedQos qos() const { return RecordedQos(env->qos); }

    // Declared first because probes and signal are built on it. Destruction runs in reverse, so
    // the manager goes before the pings, environment, settings and platform it works with.
    LocalPlatform platform;
    bool started = false;
    ProbeApi probes{platform};
    SignalApi signal{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    PingScript pings;
    ZQChooseEpTimings timings;
    std::unique_ptr<ZQChooseEpManager> manager;
    QList<Call> calls;
};
