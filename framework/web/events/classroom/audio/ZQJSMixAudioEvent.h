#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Mix one courseware audio into the stream: play from time (seconds), pause or stop.
class ZQJSMixAudioEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("mixAudio")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString audio_id MEMBER audio_id)
    Q_PROPERTY(QString src MEMBER src)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(float time MEMBER time)
    Q_PROPERTY(bool isRemotePlay MEMBER isRemotePlay)
public:
    QString audio_id;
    QString src;
    QString action;
    float time = 0;
    bool isRemotePlay = false;
};
