#include "ZQGlobalPing.h"

#include "session/ZQUserManager.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"

#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNetworkWatch, "tandeo.networkwatch")

ZQGlobalPing& ZQGlobalPing::sharedInstance() {
    static ZQGlobalPing* watch = new ZQGlobalPing;
    return *watch;
}

ZQGlobalPing::ZQGlobalPing(ZQGlobalPingOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    if (!m_options.pinger)
        m_options.pinger = ZQPinger::shared();
    m_qosRecorder = [](const QString& subEvent, const QVariantMap& params) {
        qCInfo(lcNetworkWatch) << "classroom event" << subEvent << params;
    };

    m_pingThread = new QThread(this);
    m_pingThread->setObjectName(QStringLiteral("ZQGlobalPing"));
    // The probes are made on the main thread once the watch's thread runs.
    connect(m_pingThread, &QThread::started, this, &ZQGlobalPing::startPingHosts, Qt::QueuedConnection);
    m_pingThread->start(QThread::LowPriority);

    ZQReachabilityMonitor* monitor =
        m_options.monitor ? m_options.monitor : &ZQReachabilityMonitor::sharedMonitor();
    connect(monitor, &ZQReachabilityMonitor::statusChanged, this,
            &ZQGlobalPing::onReachabilityStatusNotification);
    monitor->startMonitoring();

    m_traceTimer = new QTimer(this);
    m_traceTimer->setInterval(m_options.traceIntervalMs);
    connect(m_traceTimer, &QTimer::timeout, this, &ZQGlobalPing::traceTimeFired);
    m_traceTimer->start();
}

ZQGlobalPing::~ZQGlobalPing() {
    // Probes are destroyed on their own thread, where their timers and processes live.
    for (ZQGlobalPingItem* item : items())
        QMetaObject::invokeMethod(
            item, [item] { delete item; }, Qt::BlockingQueuedConnection);
    m_pingThread->quit();
    m_pingThread->wait();
}

QList<ZQGlobalPingItem*> ZQGlobalPing::items() const {
    QList<ZQGlobalPingItem*> list;
    for (ZQGlobalPingItem* item : {m_fbPing.data(), m_glPing.data(), m_bdPing.data(), m_qqPing.data()}) {
        if (item)
            list << item;
    }
    return list;
}

void ZQGlobalPing::startPingHosts() {
    auto make = [this](const char* hostKey) {
        return ZQGlobalPingItem::pingWithHost(ZQSettings::shared().value(hostKey).trimmed(),
                                              m_options.pingInterval, m_pingThread, m_options.pinger,
                                              m_options.pingTimeoutMs);
    };
    if (ZQUserManager::sharedManager().isTeacher()) {
        m_fbPing = make(ZQSettings::PublicHostFacebook);
        m_glPing = make(ZQSettings::PublicHostGoogle);
    } else {
        m_bdPing = make(ZQSettings::PublicHostBaidu);
        m_qqPing = make(ZQSettings::PublicHostQQ);
    }
}

void ZQGlobalPing::reStart() {
    for (ZQGlobalPingItem* item : items())
        item->reStart();
}

void ZQGlobalPing::setQosRecorder(QosRecorder recorder) {
    if (recorder)
        m_qosRecorder = std::move(recorder);
}

void ZQGlobalPing::onReachabilityStatusNotification(int status) {
    const bool reachable = status > 0;
    if (reachable)
        reStart();
    const QVariantMap extra{{"code", reachable ? 1 : 0}, {"userid", ZQUserManager::sharedManager().userId()}};
    m_qosRecorder(QStringLiteral("USER_NETWORK_ENABLE"), {{"extra", extra}});
}

void ZQGlobalPing::traceTimeFired() {
    const qint64 n = m_traceCount++;
    ZQMainThread::post(this, [n] {
        ZQNotificationCenter::defaultCenter().post(QString::fromLatin1(TraceTimeNotification), QVariant(),
                                                   {{QString::fromLatin1(TraceTimeInfoKey), n % 2}});
    });
}
