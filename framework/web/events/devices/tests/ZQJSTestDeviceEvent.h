#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QRect>

// The device-test page starts or stops a test of the microphone, the
// speaker, the camera or the network.
class ZQJSTestDeviceEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("testDevice")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QJsonValue data MEMBER data)
public:
    QString type;   // "microphone", "speaker", "camera" or "network"
    QString action; // "start" or "stop"
    QJsonValue data = QJsonValue(QJsonValue::Undefined);

    // The camera preview's frame in the page view, in points: "x", "y",
    // "width" and "height" of data, each read as an integer (numbers
    // truncated, texts by their leading digits). A value that gives no
    // integer within the coordinates of a widget (text without digits, no
    // value, data that is no object) gives 0, and so does a negative size.
    QRect previewFrame() const;
};
