/*
 * Registers "clientOpenImSys" and decodes its parameters by hand.
 */
#include "ZQJSIMEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSIMEvent)

void ZQJSIMEvent::decodeParams() {
    if (!params.isObject())
        return;
    // Missing or wrongly typed members overwrite their fields with 0 or an empty string.
    const QJsonObject object = params.toObject();
    scaleWidth = object.value(QStringLiteral("scaleWidth")).toDouble();
    scaleHeight = object.value(QStringLiteral("scaleHeight")).toDouble();
    url = object.value(QStringLiteral("url")).toString();
}
