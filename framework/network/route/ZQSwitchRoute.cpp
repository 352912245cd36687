#include "ZQSwitchRoute.h"

#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/settings/ZQSettings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoute, "tandeo.route")

namespace {
constexpr int HostCount = 4;
}

ZQSwitchRoute& ZQSwitchRoute::sharedInstance() {
    static ZQSwitchRoute* route = new ZQSwitchRoute(configuredHosts());
    return *route;
}

QStringList ZQSwitchRoute::configuredHosts() {
    const ZQSettings& settings = ZQSettings::shared();
    QStringList hosts;
    for (const char* key : {ZQSettings::LineClassroomHost, ZQSettings::LineWebHost,
                            ZQSettings::LineSecondClassroomHost, ZQSettings::LineSecondWebHost})
        hosts << settings.value(key).trimmed();
    return hosts;
}

ZQSwitchRoute::ZQSwitchRoute(const QStringList& hostArr, QObject* parent)
    : QObject(parent)
    , m_hostArr(hostArr) {
    while (m_hostArr.size() < HostCount)
        m_hostArr << QString();
    m_qosRecorder = [](const QString& subEvent, const QVariantMap& params) {
        qCInfo(lcRoute) << "app event" << subEvent << params;
    };
}

QString ZQSwitchRoute::host() const {
    switch (m_routeType) {
    case 1:
        return m_hostArr.at(0);
    case 3:
        return m_hostArr.at(2);
    case 4:
        return m_hostArr.at(3);
    default:
        return m_hostArr.at(1);
    }
}

QString ZQSwitchRoute::scheme() const {
    return m_routeType == 1 || m_routeType == 3 ? QStringLiteral("http") : QStringLiteral("https");
}

qint64 ZQSwitchRoute::currentLine() const {
    return m_routeType >= 1 && m_routeType <= 4 ? static_cast<qint64>(m_routeType) : 2;
}

void ZQSwitchRoute::switchRoute(quint64 line) {
    if (m_isMVPRunning)
        return;
    if (line == m_routeType || (line == 2 && m_routeType == 0))
        return;
    m_routeType = line;
    post(m_homeUrl);
    m_homeUrl.clear();
    const QString url = QStringLiteral("%1://%2").arg(scheme(), host());
    m_qosRecorder(QStringLiteral("ROUTE_ACTIVE_SWITCH"), {{"extra", QVariantMap{{"url", url}}}});
}

void ZQSwitchRoute::resetRoute() {
    m_routeType = 0;
    m_homeUrl = QString();
    post(QString());
}

QString ZQSwitchRoute::shouldSwitchUrl(const QUrl& url) const {
    if (m_routeType == 0)
        return QString();
    if (url.host().isEmpty() || !m_hostArr.contains(url.host()))
        return QString();
    const QString lineScheme = scheme();
    const QString lineHost = host();
    if (url.scheme() == lineScheme && url.host() == lineHost)
        return QString();
    QUrl rewritten = url;
    rewritten.setScheme(lineScheme);
    rewritten.setHost(lineHost);
    return rewritten.toString(QUrl::FullyEncoded);
}

void ZQSwitchRoute::setQosRecorder(QosRecorder recorder) {
    if (recorder)
        m_qosRecorder = std::move(recorder);
}

void ZQSwitchRoute::post(const QString& homeUrl) {
    ZQNotificationCenter::defaultCenter().post(QString::fromLatin1(SwitchRouteNotification),
                                               homeUrl.isNull() ? QVariant() : QVariant(homeUrl));
}
