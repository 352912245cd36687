/*
 * Registers "getAppEnv" and builds its answer from the device information and the caller's
 * settings.
 */
#include "ZQAppBaseDataEvent.h"

#include "network/device/ZQDeviceInfo.h"

#include <QUuid>

ZQ_REGISTER_JS_EVENT(ZQAppBaseDataEvent)

qint64 ZQAppBaseDataEvent::versionCode(const QString& buildNumber) {
    return ZQDeviceInfo::packedVersion(buildNumber);
}

QJsonObject ZQAppBaseDataEvent::appBaseData(QSettings& userDefaults) {
    // Read once, so that "vc" and "vn" describe the same build.
    const QString build = ZQDeviceInfo::buildAppVersionString();
    QString deviceId = ZQDeviceInfo::deviceUDID(userDefaults);
    // Without a known id, a random upper-case UUID without braces stands in; it is not stored
    // here, so another call would make a different one.
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QJsonObject{{QStringLiteral("vc"), versionCode(build)},
                       {QStringLiteral("vn"), build},
                       {QStringLiteral("vs"), ZQDeviceInfo::appVersionString()},
                       {QStringLiteral("device_id"), deviceId}};
}
