#pragma once

// What the room business tells the endpoint business: the page has entered
// the room, or asks for the endpoint to be chosen again.
class ZQRoomEpProtocol {
public:
    virtual ~ZQRoomEpProtocol() = default;
    virtual void userEnterFinished() = 0;
    virtual void rechooseEP() = 0;
};
