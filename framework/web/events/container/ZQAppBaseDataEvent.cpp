#include "ZQAppBaseDataEvent.h"

#include "network/device/ZQDeviceInfo.h"

#include <QUuid>

ZQ_REGISTER_JS_EVENT(ZQAppBaseDataEvent)

qint64 ZQAppBaseDataEvent::versionCode(const QString& buildNumber) {
    const QStringList parts = buildNumber.split(QLatin1Char('.'));
    qint64 code = 0;
    for (int i = 0; i < 4; ++i) {
        // The integer value of the part's leading digits, as the platform reads version parts.
        const QString part = parts.value(i).trimmed();
        qsizetype at = 0;
        const bool negative = at < part.size() && part[at] == '-';
        if (at < part.size() && (part[at] == '+' || part[at] == '-'))
            ++at;
        qint64 value = 0;
        for (; at < part.size() && part[at] >= '0' && part[at] <= '9' && value < (qint64(1) << 32); ++at)
            value = value * 10 + (part[at].unicode() - '0');
        code += (negative ? -value : value) * (qint64(1) << (8 * (3 - i)));
    }
    return code;
}

QJsonObject ZQAppBaseDataEvent::appBaseData() {
    const QString build = ZQDeviceInfo::buildAppVersionString();
    QString deviceId = ZQDeviceInfo::deviceUDID();
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QJsonObject{{QStringLiteral("vc"), versionCode(build)},
                       {QStringLiteral("vn"), build},
                       {QStringLiteral("vs"), ZQDeviceInfo::appVersionString()},
                       {QStringLiteral("device_id"), deviceId}};
}
