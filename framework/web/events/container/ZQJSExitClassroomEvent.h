#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// The page asks whether the user has just come back from a classroom.
class ZQJSExitClassroomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("backFromClassroom")
    Q_PROPERTY(qint64 isFromClassroom MEMBER isFromClassroom)
public:
    qint64 isFromClassroom = 0;
};
