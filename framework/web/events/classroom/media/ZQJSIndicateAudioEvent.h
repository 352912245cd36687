#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeAudioIndicator.h"

#include <QList>

// A volume report: one indicator per speaker, in the engine's order, sent as
// an array. The total volume stays on the native side.
class ZQJSIndicateAudioEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("indicateAudio")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByList, .encodingField = "indicators"})
    Q_PROPERTY(QList<ZQJSBridgeAudioIndicator> indicators MEMBER indicators)
public:
    QList<ZQJSBridgeAudioIndicator> indicators;
    qint64 totalVolume = 0;
};
