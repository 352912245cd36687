/*
 * Decodes a "setVolume" message by key into a user id and a level.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The volume level of one user.
class ZQJSSetVoumeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("setVolume")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 volume MEMBER volume)
public:
    quint64 uid = 0;
    // A level missing from the message stays 0, the same as a 0 that was sent.
    quint64 volume = 0;
};
