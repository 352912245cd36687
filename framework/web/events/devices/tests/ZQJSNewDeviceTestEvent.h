/*
 * Carries the page's "newTestDevice" request as a kind, an action and a free-form payload. The
 * coding settings have it decoded from an object and ask for unfilled fields to be reported.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The device-test page starts or stops the microphone's audio test.
class ZQJSNewDeviceTestEvent : public ZQJSBridgeEvent {
    // Gives the class a static meta-object without QObject, so the properties below can be reached
    // by name.
    Q_GADGET
    ZQ_JS_EVENT("newTestDevice")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QJsonValue data MEMBER data)
public:
    QString type;
    QString action;
    // Starts as Undefined, which stays distinct from a JSON null.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
};
