#pragma once

#include "web/events/classroom/models/ZQJSBridgeUser.h"

// A participant of a recorded lesson: the room's participant with the
// addresses of the recorded streams.
class ZQRJSBridgeUser : public ZQJSBridgeUser {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString audio MEMBER audio)
public:
    // The participant's recorded video; a participant without one is not played.
    QString url;
    // An audio-only recording, played instead of the video of a classmate on a
    // device too weak to show it.
    QString audio;
};
