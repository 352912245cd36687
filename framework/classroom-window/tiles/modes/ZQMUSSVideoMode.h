#pragma once

#include "ZQMSSVideoMode.h"

// A classmate's tile on a student's machine in a mock-single class: the
// classmate is received, video and sound, only while the tile is on stage.
// In its slot the tile is silent and dark, and so is the tile of a classmate
// who is away once the class has begun. It offers no commands, uses no
// hearing record and plays no sound for the classmate's cards.
class ZQMUSSVideoMode : public ZQMSSVideoMode {
    Q_OBJECT

public:
    using ZQMSSVideoMode::ZQMSSVideoMode;

    void onJoined() override;
    void forceSetVideoFrame(const QRectF& frame) override;
    void setVideoFrame(const QRectF& frame) override;
    void resetVideoFrameBySignal() override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override;
    void cameraStateChanged(bool closed) override;
    void configureMicphoneState() override {}
    void celebrateForStar(bool positive) override { Q_UNUSED(positive) }

    // Received exactly while the tile is out of its slot.
    void muteSSstreamIfNeed();
    // Stops (YES) or resumes the classmate's video and sound here; an absent
    // classmate stays stopped once the class has begun.
    void muteSSStream(bool mute);

protected:
    std::unique_ptr<ZMKVideoUICenter> makeUICenter() override;
};
