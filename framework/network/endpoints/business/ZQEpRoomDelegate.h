#pragma once

// Tells the endpoint business whether the page has entered the room.
class ZQEpRoomDelegate {
public:
    virtual ~ZQEpRoomDelegate() = default;
    virtual bool isEnterRoomSuccess() const = 0;
};
