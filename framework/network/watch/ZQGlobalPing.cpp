/*
 * Runs the role's two ping probes on a separate thread, restarts them when the network is reported
 * reachable, and sends out a steady trace tick. The constructor does the wiring: probes first,
 * then the reachability signal, then the timer. Results are read through delays(), from values the
 * probes store on their own thread. Reachability reports go to the QoS sink, while ticks go out as
 * notifications.
 */
#include "ZQGlobalPing.h"

#include "network/qos/ZQQosSink.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "session/ZQUserManager.h"

ZQGlobalPingHosts ZQGlobalPingHosts::configured() {
    const ZQSettings& settings = ZQSettings::shared();
    auto host = [&](const char* key) { return settings.value(QLatin1String(key)).trimmed(); };
    return {host(ZQSettings::PublicHostFacebook), host(ZQSettings::PublicHostGoogle),
            host(ZQSettings::PublicHostBaidu), host(ZQSettings::PublicHostQQ)};
}

ZQGlobalPing& ZQGlobalPing::sharedInstance() {
    return ZQSharedObject<ZQGlobalPing>::get();
}

ZQGlobalPing::ZQGlobalPing(std::shared_ptr<ZQPinger> pinger, ZQReachabilityMonitor& monitor,
                           const ZQUserManager& user, ZQNotificationCenter& notifications, ZQQosSink& qos,
                           ZQGlobalPingHosts hosts, ZQGlobalPingOptions options, Start start, QObject* parent,
                           ZQTimerSource& timers)
    : QObject(parent)
    , m_options(options)
    , m_user(user)
    , m_notifications(notifications)
    , m_qos(qos)
    , m_pingThread(QStringLiteral("ZQGlobalPing"), QThread::LowPriority)
    , m_traceTimer(timers, this) {
    // The probe is built without a parent, because Qt does not move an object that has one to
    // another thread.
    auto probe = [&](const QString& host) {
        auto* item = m_pingThread.adopt(
            new ZQGlobalPingItem(host, m_options.pingInterval, pinger, m_options.pingTimeoutMs, timers));
        if (start == Start::AtOnce)
            item->reStart();
        return item;
    };
    // The role is read only here: a later change of role does not swap the probes, and the other
    // pair's pointers stay null.
    if (m_user.isTeacher()) {
        m_fbPing = probe(hosts.facebook);
        m_glPing = probe(hosts.google);
    } else {
        m_bdPing = probe(hosts.baidu);
        m_qqPing = probe(hosts.qq);
    }

    // Connected before monitoring starts, so a report made during startMonitoring() is not missed.
    connect(&monitor, &ZQReachabilityMonitor::statusChanged, this,
            &ZQGlobalPing::onReachabilityStatusNotification);
    monitor.startMonitoring();

    m_traceTimer.start(m_options.traceIntervalMs, true, [this] { traceTimeFired(); });
}

ZQGlobalPing::~ZQGlobalPing() = default;

QList<ZQGlobalPingItem*> ZQGlobalPing::items() const {
    QList<ZQGlobalPingItem*> list;
    for (ZQGlobalPingItem* item : {m_fbPing.data(), m_glPing.data(), m_bdPing.data(), m_qqPing.data()}) {
        if (item)
            list << item;
    }
    return list;
}

ZQQosPingDelays ZQGlobalPing::delays() const {
    auto delay = [](const ZQGlobalPingItem* item) { return item ? item->delay() : 0.0; };
    // The values are positional, in another order than in ZQGlobalPingHosts; swapping two would
    // credit a delay to the wrong host.
    return {delay(m_qqPing), delay(m_bdPing), delay(m_fbPing), delay(m_glPing)};
}

void ZQGlobalPing::reStart() {
    for (ZQGlobalPingItem* item : items())
        item->reStart();
}

void ZQGlobalPing::onReachabilityStatusNotification(ZQReachabilityMonitor::Status status) {
    const bool reachable = status > ZQReachabilityMonitor::NotReachable;
    // A probe that went idle on a failed lookup has no ping scheduled and resumes only through a
    // restart. An unreachable report restarts nothing but is still recorded, with code 0.
    if (reachable)
        reStart();
    const QJsonObject extra{{"code", reachable ? 1 : 0}, {"userid", double(m_user.userId())}};
    m_qos.recordClassEvent(QStringLiteral("USER_NETWORK_ENABLE"), {{"extra", extra}});
}

void ZQGlobalPing::traceTimeFired() {
    // The number is fixed before posting, so a further tick cannot alter it; successive ticks
    // carry 0, 1, 0, 1.
    const qint64 n = m_traceCount++;
    ZQMainThread::post(this, [this, n] {
        m_notifications.post(QLatin1String(ZQNotificationNames::TraceTime), QVariant(),
                             {{QLatin1String(ZQNotificationNames::TraceTimeInfoKey), n % 2}});
    });
}
