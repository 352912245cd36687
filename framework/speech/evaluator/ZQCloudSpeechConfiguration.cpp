/*
 * Holds the settings of the scoring service and makes the id of each evaluation; the server
 * address is read from the build's settings once, at construction.
 */
#include "ZQCloudSpeechConfiguration.h"

#include "platform/settings/ZQSettings.h"

#include <QCryptographicHash>
#include <QUuid>

ZQCloudSpeechConfiguration::ZQCloudSpeechConfiguration(DeviceId deviceId)
    : m_deviceId(std::move(deviceId))
    , m_cloudServer(configuredServer()) {}

QString ZQCloudSpeechConfiguration::configuredServer() {
    return ZQSettings::shared().hostBase(ZQSettings::SpeechServer);
}

QString ZQCloudSpeechConfiguration::configuredAppId() {
    return ZQSettings::shared().value(ZQSettings::SpeechAppId).trimmed();
}

void ZQCloudSpeechConfiguration::refreshTrackId() {
    // The device id is stored as the user id, so later track ids keep the same first part and
    // m_deviceId is not asked again.
    if (m_userId.isEmpty() && m_deviceId)
        m_userId = m_deviceId();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_trackId = QStringLiteral("%1|%2").arg(m_userId, MD5(uuid));
}

QString ZQCloudSpeechConfiguration::MD5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
