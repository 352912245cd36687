#pragma once

#include <optional>

// What the room business asks of the live business: leave the media room
// when the user is put out, and the processor use for its own records.
class ZQClassRoomLiveDelegate {
public:
    virtual ~ZQClassRoomLiveDelegate() = default;
    virtual void leaveRoom() = 0;
    // None without an adapter or when the adapter knows none.
    virtual std::optional<double> cpuUsage() const = 0;
};
