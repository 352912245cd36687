/*
 * Moves data between an event's JSON params and its typed fields in the way the class's coding
 * value selects. Decoding either fills the declared fields by key or hands params whole to the one
 * named field; encoding runs the other way and overwrites params. Parameters of the wrong JSON
 * shape leave the fields untouched, and this is logged only for object decoding with
 * reportsUnfilled set.
 */
#include "ZQJSEventCoding.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEventCoding, "tandeo.events")

namespace {
const QString kTimestampKey = QStringLiteral("timestamp");
}

void ZQJSEventCoding::decode(ZQJSBridgeEvent& event) const {
    switch (decoding) {
    case Decoding::None:
        break;
    case Decoding::ByObject:
        decodeByObject(event, event.params, reportsUnfilled);
        break;
    case Decoding::ByList:
        // The mapper reads each object element as a model and skips the rest.
        if (event.params.isArray())
            event.setPropertyValue(decodingField, event.params);
        break;
    // Params that are no object leave the model field as it was, without a log line.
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
    // Both kinds write the one field's own JSON as the whole of params, so no "timestamp" is
    // added.
    case Encoding::ByList:
    case Encoding::ByObjectField:
        event.params = ZQModelJson::toJson(event.propertyValue(encodingField), ZQModelJson::Empty::Omitted);
        break;
    }
}

void ZQJSEventCoding::decodeByObject(ZQJSBridgeEvent& event, const QJsonValue& params, bool reportsUnfilled) {
    if (!params.isObject()) {
        if (reportsUnfilled)
            reportNotAnObject(event, params);
        return;
    }
    const QJsonObject info = params.toObject();
    const ZQModelJson::FillReport report = event.fillWithInfoReporting(info);
    if (reportsUnfilled)
        reportUnfilled(event, report);
    // The time stamp is a field of every event although the base declares it
    // outside the mapped properties, so that the plain base event stays empty.
    bool ok = false;
    // Unless the conversion sets ok, the event keeps the time stamp it already had.
    const QVariant timestamp =
        ZQModelJson::convert(info.value(kTimestampKey), QMetaType::fromType<double>(), &ok);
    if (ok)
        event.timestamp = timestamp.toDouble();
}

QJsonObject ZQJSEventCoding::encodeByModel(const ZQJSBridgeEvent& event) {
    // Empty fields are left out, but "timestamp" is written every time and would replace a member
    // of the same name.
    QJsonObject json = event.toJson(ZQModelJson::Empty::Omitted);
    json.insert(kTimestampKey, event.timestamp);
    return json;
}

void ZQJSEventCoding::reportUnfilled(const ZQJSBridgeEvent& event, const ZQModelJson::FillReport& report) {
    if (report.isComplete())
        return;
    qCWarning(lcEventCoding).noquote()
        << QStringLiteral("\"%1\": fields kept at their defaults: missing [%2], "
                          "of the wrong type [%3]")
               .arg(event.classEventKey(), report.missing.join(QStringLiteral(", ")),
                    report.mistyped.join(QStringLiteral(", ")));
}

void ZQJSEventCoding::reportNotAnObject(const ZQJSBridgeEvent& event, const QJsonValue& params) {
    // The names follow the order of QJsonValue::Type, from Null (0) to Object (5), so an array,
    // type 4, gives "an array". Undefined is 0x80, beyond the table, and gives "nothing"; without
    // the range test it would index past the end.
    static const char* const typeNames[] = {"null", "a flag", "a number", "a text", "an array", "an object"};
    const int type = params.type();
    const char* name = type >= 0 && type < int(std::size(typeNames)) ? typeNames[type] : "nothing";
    qCWarning(lcEventCoding).noquote()
        << QStringLiteral("\"%1\": parameters are %2, not an object; every field keeps its default")
               .arg(event.classEventKey(), QLatin1String(name));
}
