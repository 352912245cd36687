/*
 * Registers "eventList" and turns handler names into the JSON list that describes them, adding the
 * accepted types for the few names that have some.
 */
#include "ZQNativeSupportAllEvent.h"

ZQ_REGISTER_JS_EVENT(ZQNativeSupportAllEvent)

QJsonArray ZQNativeSupportAllEvent::supportAllEvents(const QStringList& names) {
    const QStringList devices{QStringLiteral("microphone"), QStringLiteral("camera"),
                              QStringLiteral("speaker")};
    QJsonArray list;
    for (const QString& name : names) {
        // "openUrl" becomes {"event": "openUrl", "params": {"type": ["browser", "app"]}}; a
        // repeated name gives a repeated entry.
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
        // Other names get the "event" member alone, so "params" is present only with a non-empty
        // type list.
        if (!types.isEmpty())
            entry.insert(QStringLiteral("params"),
                         QJsonObject{{QStringLiteral("type"), QJsonArray::fromStringList(types)}});
        list.append(entry);
    }
    return list;
}
