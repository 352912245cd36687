#pragma once

#include <functional>

// A web classroom's media session that a reload of the same room may take
// over instead of joining the channel again.
class ZQReusableRoom {
public:
    virtual ~ZQReusableRoom() = default;
    // Leaves the channel and ends the room's media; the completion, when
    // given, runs once that is done.
    virtual void destroyRoom(std::function<void()> completion) = 0;
};
