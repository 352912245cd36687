/*
 * Registers the container pages' events and holds the code of the three that do more than carry
 * data. Two build JSON answers, one with the application's versions and device id, the other with
 * the supported handlers and their accepted types. The third decodes its own parameters by hand
 * instead of declaring a coding.
 */
#include "ZQContainerEvents.h"

#include "network/device/ZQDeviceInfo.h"

#include <QUuid>

ZQ_REGISTER_JS_EVENT(ZQAppBaseDataEvent)
ZQ_REGISTER_JS_EVENT(ZQNativeSupportAllEvent)
ZQ_REGISTER_JS_EVENT(ZQJSBackEvent)
ZQ_REGISTER_JS_EVENT(ZQJSOpenUrlEvent)
ZQ_REGISTER_JS_EVENT(ZQJSExitApplicationEvent)
ZQ_REGISTER_JS_EVENT(ZQJSExitClassroomEvent)
ZQ_REGISTER_JS_EVENT(ZQJSIMEvent)
ZQ_REGISTER_JS_EVENT(ZQJSBigScaleListEvent)
ZQ_REGISTER_JS_EVENT(ZQTrItTestEvent)
ZQ_REGISTER_JS_EVENT(ZQTrNetworkSpeedEvent)

qint64 ZQAppBaseDataEvent::versionCode(const QString& buildNumber) {
    // "3.12.5" gives 3 * 2^24 + 12 * 2^16 + 5 * 2^8 + 0 = 51119360.
    const QStringList parts = buildNumber.split(QLatin1Char('.'));
    qint64 code = 0;
    // Exactly four parts count: a missing one reads as empty and adds 0, and a fifth is ignored.
    for (int i = 0; i < 4; ++i) {
        // The integer value of the part's leading digits, as the platform reads version parts.
        const QString part = parts.value(i).trimmed();
        // Reads an optional sign, then digits up to the first other character: "12b" gives 12,
        // "b12" gives 0.
        qsizetype at = 0;
        const bool negative = at < part.size() && part[at] == '-';
        if (at < part.size() && (part[at] == '+' || part[at] == '-'))
            ++at;
        qint64 value = 0;
        // Stopping once value reaches 2^32 keeps it below 2^36, so even the top part's factor of
        // 2^24 cannot overflow 64 bits.
        for (; at < part.size() && part[at] >= '0' && part[at] <= '9' && value < (qint64(1) << 32); ++at)
            value = value * 10 + (part[at].unicode() - '0');
        // Parts are added, not masked, so one above 255 carries into the next higher byte: "1.256"
        // gives the same code as "2.0".
        code += (negative ? -value : value) * (qint64(1) << (8 * (3 - i)));
    }
    return code;
}

QJsonObject ZQAppBaseDataEvent::appBaseData() {
    const QString build = ZQDeviceInfo::buildAppVersionString();
    QString deviceId = ZQDeviceInfo::deviceUDID();
    // An empty id is replaced by a random UUID, made anew on each such call and not stored here.
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QJsonObject{{QStringLiteral("vc"), versionCode(build)},
                       {QStringLiteral("vn"), build},
                       {QStringLiteral("vs"), ZQDeviceInfo::appVersionString()},
                       {QStringLiteral("device_id"), deviceId}};
}

QJsonArray ZQNativeSupportAllEvent::supportAllEvents(const QStringList& names) {
    const QStringList devices{QStringLiteral("microphone"), QStringLiteral("camera"),
                              QStringLiteral("speaker")};
    QJsonArray list;
    for (const QString& name : names) {
        // "playMedia" becomes {"event": "playMedia", "params": {"type": ["audio", "video"]}}.
        QJsonObject entry{{QStringLiteral("event"), name}};
        QStringList types;
        if (name == QLatin1String("deviceList") || name == QLatin1String("selectDevice"))
            types = devices;
        else if (name == QLatin1String("playMedia"))
            types = {QStringLiteral("audio"), QStringLiteral("video")};
        else if (name == QLatin1String("testDevice"))
            types = devices + QStringList{QStringLiteral("network")};
        else if (name == QLatin1String("openUrl"))
            types = {QStringLiteral("browser"), QStringLiteral("app")};
        // Names without listed types carry no "params" member at all, rather than an empty one.
        if (!types.isEmpty())
            entry.insert(QStringLiteral("params"),
                         QJsonObject{{QStringLiteral("type"), QJsonArray::fromStringList(types)}});
        list.append(entry);
    }
    return list;
}

void ZQJSIMEvent::decodeParams() {
    if (!params.isObject())
        return;
    // Once the parameters are an object, all three fields are overwritten: a missing or wrongly
    // typed member gives 0 or an empty string.
    const QJsonObject object = params.toObject();
    scaleWidth = object.value(QStringLiteral("scaleWidth")).toDouble();
    scaleHeight = object.value(QStringLiteral("scaleHeight")).toDouble();
    url = object.value(QStringLiteral("url")).toString();
}
