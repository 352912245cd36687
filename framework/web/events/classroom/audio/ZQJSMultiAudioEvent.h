#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// Play a sound effect loop times, or stop one (audio_id 0: all of them).
class ZQJSMultiAudioEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("multiAudio")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(qint64 audio_id MEMBER audio_id)
    Q_PROPERTY(QString src MEMBER src)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(qint64 loop MEMBER loop)
    Q_PROPERTY(bool isRemotePlay MEMBER isRemotePlay)
public:
    qint64 audio_id = 0;
    QString src;
    QString action;
    qint64 loop = 0;
    bool isRemotePlay = false;
};
