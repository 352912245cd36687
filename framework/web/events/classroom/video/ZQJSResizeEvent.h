#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

// The listed participants' videos go back to their starting frames.
class ZQJSResizeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("resizeCamera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "users"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeUser>> users MEMBER users)
public:
    std::optional<QList<ZQJSBridgeUser>> users;
};
