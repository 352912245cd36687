#include "ZQSwitchRoute.h"

#include "network/qos/ZQQosSink.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"

#include <QJsonObject>

namespace {
constexpr int HostCount = 4;
}

ZQSwitchRoute& ZQSwitchRoute::sharedInstance() {
    return ZQSharedObject<ZQSwitchRoute>::get();
}

QStringList ZQSwitchRoute::configuredHosts() {
    const ZQSettings& settings = ZQSettings::shared();
    QStringList hosts;
    for (const char* key : {ZQSettings::LineClassroomHost, ZQSettings::LineWebHost,
                            ZQSettings::LineSecondClassroomHost, ZQSettings::LineSecondWebHost})
        hosts << settings.value(key).trimmed();
    return hosts;
}

ZQSwitchRoute::ZQSwitchRoute(const QStringList& hostArr, ZQNotificationCenter& notifications, ZQQosSink& qos,
                             QObject* parent)
    : QObject(parent)
    , m_hostArr(hostArr)
    , m_notifications(notifications)
    , m_qos(qos) {
    // Padding to four entries keeps the fixed indexes in host() valid when fewer hosts are given.
    while (m_hostArr.size() < HostCount)
        m_hostArr << QString();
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
    // Set before posting, so that listeners asking for the host or scheme get the new line.
    m_routeType = line;
    post(m_homeUrl);
    // The home URL serves one switch only; once cleared it is null, and a null one is posted as an
    // empty QVariant.
    m_homeUrl.clear();
    const QString url = QStringLiteral("%1://%2").arg(scheme(), host());
    m_qos.recordQoSEvent(QStringLiteral("ROUTE_ACTIVE_SWITCH"), {{"extra", QJsonObject{{"url", url}}}});
}

void ZQSwitchRoute::resetRoute() {
    m_routeType = 0;
    m_homeUrl = QString();
    post(QString());
}

QString ZQSwitchRoute::shouldSwitchUrl(const QUrl& url) const {
    const QUrl rewritten = switchedUrl(url);
    return rewritten.isEmpty() ? QString() : rewritten.toString(QUrl::FullyEncoded);
}

QUrl ZQSwitchRoute::switchedUrl(const QUrl& url) const {
    if (m_routeType == 0)
        return QUrl();
    // Only configured hosts are rewritten. The empty host is ruled out first because it would
    // match a padding entry.
    if (url.host().isEmpty() || !m_hostArr.contains(url.host()))
        return QUrl();
    const QString lineScheme = scheme();
    const QString lineHost = host();
    // A URL already on the line gives an empty result, which tells callers there is nothing to
    // switch.
    if (url.scheme() == lineScheme && url.host() == lineHost)
        return QUrl();
    QUrl rewritten = url;
    rewritten.setScheme(lineScheme);
    rewritten.setHost(lineHost);
    return rewritten;
}

void ZQSwitchRoute::post(const QString& homeUrl) {
    m_notifications.post(QLatin1String(ZQNotificationNames::SwitchRoute),
                         homeUrl.isNull() ? QVariant() : QVariant(homeUrl));
}
