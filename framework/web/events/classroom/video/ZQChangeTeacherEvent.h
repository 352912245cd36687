#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

// The teacher's video is replaced by this user's; the parameters are the user itself.
class ZQChangeTeacherEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("changeTeacherVideo")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::OneModel, .decodingField = "user"})
    Q_PROPERTY(std::optional<ZQJSBridgeUser> user MEMBER user)
public:
    std::optional<ZQJSBridgeUser> user;
};
