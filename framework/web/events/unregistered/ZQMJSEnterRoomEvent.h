#pragma once

#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

// "enterRoom" in the native page's form: the teacher and the students given
// apart, the room's times added.
class ZQMJSEnterRoomEvent : public ZQJSEnterRoomEvent {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(std::optional<double> startTime MEMBER startTime)
    Q_PROPERTY(std::optional<double> endTime MEMBER endTime)
public:
    std::optional<double> startTime;
    std::optional<double> endTime;

    void decodeParams() override;
};
