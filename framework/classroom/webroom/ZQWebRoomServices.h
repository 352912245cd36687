#pragma once

#include "media/agora/ZQAgoraLiveKit.h"
#include "media/nodes/ZQLiveNodeServices.h"
#include "platform/threading/ZQClock.h"
#include "platform/threading/ZQTimerSource.h"

#include <QString>
#include <functional>
#include <memory>

class ZQAudioPlaySwitch;
class ZQBaseLiveKit;
class ZQClassroomContext;
class ZQNotificationCenter;

// What the media adapter of a web classroom room is made with.
struct ZQWebRoomMediaLine {
    qint64 sdkType = 1; // 1 Agora, 2 Tencent (ZQBaseLiveKit::EngineType)
    QString channelId;
    quint64 myselfId = 0;
    qint64 role = 0;
    QString agoraToken;
    QString tencentSig;
};

// Makes the adapter of a room; the one place that decides which class carries
// which engine.
using ZQWebRoomLiveKitFactory = std::function<std::shared_ptr<ZQBaseLiveKit>(const ZQWebRoomMediaLine&)>;

namespace ZQWebRoomLiveKits {
// The program's adapters: the Tencent session for engine type 2, the Agora
// session for any other.
ZQWebRoomLiveKitFactory standard(ZQAgoraLiveKitServices agora);
} // namespace ZQWebRoomLiveKits

// What a web classroom's media facade uses: what its participant nodes use
// (the logged-in user, the classroom context, the QoS sink, the display-sleep
// assertion), the classroom context to change, the adapters, the courseware
// audio switch and the clock of the tile drags. All must outlive the facades.
struct ZQWebRoomServices {
    ZQLiveNodeServices nodes;
    ZQClassroomContext& classroom;
    ZQWebRoomLiveKitFactory makeLiveKit;
    // Where courseware audio plays from: the tool menu's switch.
    const ZQAudioPlaySwitch& audioPlaySwitch;
    ZQClock clock = ZQSystemClock;
    // The rejoins' delays.
    ZQTimerSource& timers = ZQTimerSource::system();
};

// The facade's figures.
struct ZQWebRoomOptions {
    int rejoinDelayMs = 10000;       // after the adapter failed to enter the channel
    double dragMessageSeconds = 0.5; // the least time between two drag messages while moving
};
