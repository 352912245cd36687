#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

// A video is added for this user; the parameters are the user itself.
class ZQAddStudentEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("addStudent")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::OneModel, .decodingField = "user"})
    Q_PROPERTY(std::optional<ZQJSBridgeUser> user MEMBER user)
public:
    std::optional<ZQJSBridgeUser> user;
};
