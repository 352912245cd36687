/*
 * Declares the "updateOnlineUserList" message, whose parameters are a list of users decoded into
 * one field.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"

// Participants that went online or offline.
class ZQOnlineUserEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("updateOnlineUserList")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "onlineUserList"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeOnlineUser>> onlineUserList MEMBER onlineUserList)
public:
    // Starts without a value, so an unset list can be told from an empty one.
    std::optional<QList<ZQJSBridgeOnlineUser>> onlineUserList;
};
