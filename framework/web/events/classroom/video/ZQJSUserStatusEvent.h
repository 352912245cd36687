/*
 * Declares the "userStatusUpdated" message, whose parameters are a list of user states decoded
 * into one field.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

// Frames and device states of the participants.
class ZQJSUserStatusEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("userStatusUpdated")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "userStatusList"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeUserStatus>> userStatusList MEMBER userStatusList)
public:
    // Starts without a value, which differs from an empty list; check it before dereferencing.
    std::optional<QList<ZQJSBridgeUserStatus>> userStatusList;
};
