#pragma once

#include "ZQGlobalPingItem.h"
#include "network/qos/ZQQosContext.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ZQNotificationCenter;
class ZQQosSink;
class ZQUserManager;

// The public hosts the watch pings: the teacher's pair and the student's pair.
struct ZQGlobalPingHosts {
    QString facebook, google, baidu, qq;
    // The hosts of the settings.
    static ZQGlobalPingHosts configured();
};

struct ZQGlobalPingOptions {
    double pingInterval = 30; // seconds between a probe's pings
    int pingTimeoutMs = ZQGlobalPingItem::DefaultTimeoutMs;
    int traceIntervalMs = 30000;
};

// The program's network watch: its own thread pinging two public hosts (the
// role's pair) every 30 s, a restart of the probes when the network comes back,
// and the 30 s trace tick on the main thread.
class ZQGlobalPing : public QObject {
    Q_OBJECT
public:
    static ZQGlobalPing& sharedInstance();

    // The role's pair is chosen at once, from the user's role now. Regained
    // network restarts the probes; each reachability report is a classroom
    // record for the QoS sink.
    // When the probes first ping: at once, or at the first reStart().
    enum class Start { AtOnce, OnReStart };

    ZQGlobalPing(std::shared_ptr<ZQPinger> pinger, ZQReachabilityMonitor& monitor, const ZQUserManager& user,
                 ZQNotificationCenter& notifications, ZQQosSink& qos, ZQGlobalPingHosts hosts,
                 ZQGlobalPingOptions options = {}, Start start = Start::AtOnce, QObject* parent = nullptr,
                 ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQGlobalPing() override;

    // The teacher's probes (empty for a student) and the student's (empty for a teacher).
    ZQGlobalPingItem* fbPing() const { return m_fbPing; }
    ZQGlobalPingItem* glPing() const { return m_glPing; }
    ZQGlobalPingItem* bdPing() const { return m_bdPing; }
    ZQGlobalPingItem* qqPing() const { return m_qqPing; }
    // The last delays of every probe (0 for a probe the role does not run).
    ZQQosPingDelays delays() const;

    QThread* pingThread() const { return m_pingThread.thread(); }
    qint64 traceCount() const { return m_traceCount; }

    void reStart();

private:
    void onReachabilityStatusNotification(ZQReachabilityMonitor::Status status);
    void traceTimeFired();
    QList<ZQGlobalPingItem*> items() const;

    ZQGlobalPingOptions m_options;
    const ZQUserManager& m_user;
    ZQNotificationCenter& m_notifications;
    ZQQosSink& m_qos;
    ZQWorkerThread m_pingThread;
    QPointer<ZQGlobalPingItem> m_fbPing;
    QPointer<ZQGlobalPingItem> m_glPing;
    QPointer<ZQGlobalPingItem> m_bdPing;
    QPointer<ZQGlobalPingItem> m_qqPing;
    ZQTimer m_traceTimer;
    qint64 m_traceCount = 0;
};
