#include "ZQJSEnterRoomEvent.h"

#include <algorithm>

ZQ_REGISTER_JS_EVENT(ZQJSEnterRoomEvent)

bool ZQJSEnterRoomEvent::compare(const ZQJSEnterRoomEvent& other) const {
    const bool sameChannel = channel == other.channel;
    const bool sameLine = !videoLine || (other.videoLine && videoLine->sdkType == other.videoLine->sdkType);
    // A page that named no participants has the same room as one that named an empty list.
    const QList<ZQJSBridgeUser> mine = users.value_or(QList<ZQJSBridgeUser>());
    const QList<ZQJSBridgeUser> theirs = other.users.value_or(QList<ZQJSBridgeUser>());
    bool sameUsers = mine.size() == theirs.size();
    for (const ZQJSBridgeUser& user : mine) {
        sameUsers = sameUsers &&
                    std::any_of(theirs.cbegin(), theirs.cend(),
                                [&user](const ZQJSBridgeUser& candidate) { return user.isEqual(candidate); });
    }
    return sameChannel && sameLine && sameUsers;
}
