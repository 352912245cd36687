#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeAudioStatus.h"

// The courseware audio files the page will play, to be fetched ahead.
class ZQJSSendAudiosToClientEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("sendAudiosToClient")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByList, .decodingField = "audioList"})
    Q_PROPERTY(std::optional<QList<ZQJSBridgeAudioStatus>> audioList MEMBER audioList)
public:
    std::optional<QList<ZQJSBridgeAudioStatus>> audioList;
};
