/*
 * Decodes the array of a "muteRemoteAudio" message into a list of models, one per object element.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQMuteRemoteModel.h"

// Mute or unmute other participants' audio.
class ZQJSMuteRemoteAudioEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("muteRemoteAudio")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "muteRemoteList"})
    Q_PROPERTY(std::optional<QList<ZQMuteRemoteModel>> muteRemoteList MEMBER muteRemoteList)
public:
    // Stays without a value when the parameters are no array.
    std::optional<QList<ZQMuteRemoteModel>> muteRemoteList;
};
