#include "ZQJSEnterRoomEvent.h"

#include <algorithm>

ZQ_REGISTER_JS_EVENT(ZQJSEnterRoomEvent)

bool ZQJSEnterRoomEvent::compare(const ZQJSEnterRoomEvent& other) const {
    const bool sameChannel = channel == other.channel;
    const bool sameLine = !videoLine || (other.videoLine && videoLine->sdkType == other.videoLine->sdkType);
    bool sameUsers = users.size() == other.users.size();
    for (const ZQJSBridgeUser& user : users) {
        sameUsers = sameUsers &&
                    std::any_of(other.users.cbegin(), other.users.cend(),
                                [&user](const ZQJSBridgeUser& candidate) { return user.isEqual(candidate); });
    }
    return sameChannel && sameLine && sameUsers;
}
