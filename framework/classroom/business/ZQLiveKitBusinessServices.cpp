/*
 * Builds the factory that picks the Tencent or the Agora adapter from each media line's sdkType.
 */
#include "ZQLiveKitBusinessServices.h"

#include "media/agora/ZQMAgoraLiveKit.h"
#include "media/tencent/ZQMTencentRtcKit.h"

namespace ZQLiveKitBusinessLiveKits {

ZQWebRoomLiveKitFactory standard(ZQAgoraLiveKitServices agora) {
    // Captures the services by copy, so the factory can outlive this call. The Tencent branch
    // repacks five of their members; the Agora branch passes them whole.
    return [agora](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
        if (line.sdkType == ZQBaseLiveKit::Tencent)
            return std::make_shared<ZQMTencentRtcKit>(line.channelId, line.myselfId, line.tencentSig,
                                                      ZQTencentRtcKitServices{agora.qos, agora.notifications,
                                                                              agora.engines, agora.options,
                                                                              agora.engine});
        return std::make_shared<ZQMAgoraLiveKit>(line.agoraToken, line.channelId, line.myselfId, line.role,
                                                 agora);
    };
}

} // namespace ZQLiveKitBusinessLiveKits
