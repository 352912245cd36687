/*
 * Provides the factory that turns a room's media line into a running adapter, choosing the Tencent
 * or the Agora class on each call.
 */
#include "ZQWebRoomServices.h"

#include "media/livekit/ZQBaseLiveKit.h"
#include "media/tencent/ZQTencentRtcKit.h"

namespace ZQWebRoomLiveKits {

ZQWebRoomLiveKitFactory standard(ZQAgoraLiveKitServices agora) {
    // The services are captured by copy, so the factory can be stored and called for several rooms
    // after standard() has returned.
    return [agora](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
        // Only the Tencent type is tested; an unknown number therefore gets Agora.
        if (line.sdkType == ZQBaseLiveKit::Tencent)
            return std::make_shared<ZQTencentRtcKit>(line.channelId, line.myselfId, line.tencentSig,
                                                     ZQTencentRtcKitServices{agora.qos, agora.notifications,
                                                                             agora.engines, agora.options,
                                                                             agora.engine, agora.timers});
        return std::make_shared<ZQAgoraLiveKit>(line.agoraToken, line.channelId, line.myselfId, line.role,
                                                agora);
    };
}

} // namespace ZQWebRoomLiveKits
