#pragma once

#include "ZQLiveKitBusinessSpeech.h"
#include "classroom/webroom/ZQWebRoomServices.h"
#include "platform/threading/ZQTimerSource.h"

#include <functional>
#include <optional>

class ZQClassroomContext;
class ZQMVideoLayouts;
class ZQMVideoModeFactory;
class ZQNotificationCenter;
class ZQQosSink;
class ZQUserManager;

namespace ZQLiveKitBusinessLiveKits {
// The native classroom's adapters: the Tencent session for engine type 2, the
// Agora session for any other; both report to the classroom window.
ZQWebRoomLiveKitFactory standard(ZQAgoraLiveKitServices agora);
} // namespace ZQLiveKitBusinessLiveKits

// What the live business of the native classroom uses. All must outlive it.
struct ZQLiveKitBusinessServices {
    ZQUserManager& user;
    ZQClassroomContext& classroom;
    ZQQosSink& qos;
    ZQNotificationCenter& notifications;
    // Must make adapters that also take the window (ZQMAgoraProtocol).
    ZQWebRoomLiveKitFactory makeLiveKit;
    ZQMVideoModeFactory& tiles;
    ZQMVideoLayouts& layouts;
    // Where courseware audio plays from: the tool menu's switch.
    const ZQAudioPlaySwitch& audioPlaySwitch;
    // With these the business also scores the student's speech for the page.
    std::optional<ZQLiveKitSpeechServices> speech = std::nullopt;
    // The rejoins' delays.
    ZQTimerSource& timers = ZQTimerSource::system();
};

struct ZQLiveKitBusinessOptions {
    int rejoinDelayMs = 10000; // after the adapter failed to enter the channel
};
