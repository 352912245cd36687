#include "ZQJSEventCoding.h"

namespace {
const QString kTimestampKey = QStringLiteral("timestamp");
}

void ZQJSEventCoding::decode(ZQJSBridgeEvent& event) const {
    switch (decoding) {
    case Decoding::None:
        break;
    case Decoding::ByObject:
        decodeByObject(event, event.params);
        break;
    case Decoding::ByList:
        // The mapper reads each object element as a model and skips the rest.
        if (event.params.isArray())
            event.setPropertyValue(decodingField, event.params);
        break;
    case Decoding::OneModel:
        if (event.params.isObject())
            event.setPropertyValue(decodingField, event.params);
        break;
    }
}

void ZQJSEventCoding::encode(ZQJSBridgeEvent& event) const {
    switch (encoding) {
    case Encoding::None:
        break;
    case Encoding::ByModel:
        event.params = encodeByModel(event);
        break;
    case Encoding::ByList:
    case Encoding::ByObjectField:
        event.params = ZQModelJson::toJson(event.propertyValue(encodingField), ZQModelJson::Empty::Omitted);
        break;
    }
}

void ZQJSEventCoding::decodeByObject(ZQJSBridgeEvent& event, const QJsonValue& params) {
    if (!params.isObject())
        return;
    const QJsonObject info = params.toObject();
    event.fillWithInfo(info);
    // The time stamp is a field of every event although the base declares it
    // outside the mapped properties, so that the plain base event stays empty.
    bool ok = false;
    const QVariant timestamp =
        ZQModelJson::convert(info.value(kTimestampKey), QMetaType::fromType<double>(), &ok);
    if (ok)
        event.timestamp = timestamp.toDouble();
}

QJsonObject ZQJSEventCoding::encodeByModel(const ZQJSBridgeEvent& event) {
    QJsonObject json = event.toJson(ZQModelJson::Empty::Omitted);
    json.insert(kTimestampKey, event.timestamp);
    return json;
}
