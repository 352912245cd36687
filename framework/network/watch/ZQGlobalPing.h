#pragma once

#include "ZQGlobalPingItem.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class QThread;
class QTimer;
class ZQReachabilityMonitor;

struct ZQGlobalPingOptions {
    double pingInterval = 30; // seconds between a probe's pings
    int pingTimeoutMs = ZQGlobalPingItem::DefaultTimeoutMs;
    int traceIntervalMs = 30000;
    std::shared_ptr<ZQPinger> pinger;         // the shared pinger when empty
    ZQReachabilityMonitor* monitor = nullptr; // the shared monitor when empty
};

// The process-wide network watch: its own thread pinging two public hosts (the
// role's pair) every 30 s, a restart of the probes when the network comes back,
// and the 30 s trace tick on the main thread.
class ZQGlobalPing : public QObject {
    Q_OBJECT
public:
    static constexpr const char* TraceTimeNotification = "ZQTraceTimeNotification";
    static constexpr const char* TraceTimeInfoKey = "ZQTraceTimeInfoKey";

    // Classroom QoS events (sub-event, parameters); logged until a recorder is set.
    using QosRecorder = std::function<void(const QString& subEvent, const QVariantMap& params)>;

    // Made on first use, on the main thread.
    static ZQGlobalPing& sharedInstance();

    explicit ZQGlobalPing(ZQGlobalPingOptions options = {}, QObject* parent = nullptr);
    ~ZQGlobalPing() override;

    // The teacher's probes (empty for a student) and the student's (empty for a teacher).
    ZQGlobalPingItem* fbPing() const { return m_fbPing; }
    ZQGlobalPingItem* glPing() const { return m_glPing; }
    ZQGlobalPingItem* bdPing() const { return m_bdPing; }
    ZQGlobalPingItem* qqPing() const { return m_qqPing; }

    QThread* pingThread() const { return m_pingThread; }
    qint64 traceCount() const { return m_traceCount; }

    void reStart();
    void setQosRecorder(QosRecorder recorder);

private:
    void startPingHosts();
    void onReachabilityStatusNotification(int status);
    void traceTimeFired();
    QList<ZQGlobalPingItem*> items() const;

    ZQGlobalPingOptions m_options;
    QPointer<ZQGlobalPingItem> m_fbPing;
    QPointer<ZQGlobalPingItem> m_glPing;
    QPointer<ZQGlobalPingItem> m_bdPing;
    QPointer<ZQGlobalPingItem> m_qqPing;
    QThread* m_pingThread = nullptr;
    QTimer* m_traceTimer = nullptr;
    qint64 m_traceCount = 0;
    QosRecorder m_qosRecorder;
};
