#pragma once

#include "ZQLiveNode.h"
#include "platform/power/ZQDisplaySleepAssertion.h"

// The own user's node: the local preview, the channel join and leave, the
// local mutes, and the display kept awake while the user is in the channel.
class ZQLocalLiveNode : public ZQLiveNode {
    Q_OBJECT
public:
    // The reason the desktop shows for keeping the display awake.
    static constexpr const char* DisplaySleepReason = "Tandeo in class";

    ZQLocalLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                    ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent = nullptr);
    // Gives up a display-sleep assertion still held.
    ~ZQLocalLiveNode() override;

    // The held display-sleep assertion, NoAssertion when none is held.
    ZQDisplaySleepAssertion::AssertionID ioAssertionID() const { return m_ioAssertionID; }
    // The own video is never limited.
    bool isLimited() const { return false; }

    // Starts the preview on the view's canvas and joins the channel. A join
    // the engine accepts (0) takes the display-sleep assertion unless one is
    // held: a later entry after a failed one keeps it. A refused join takes
    // none.
    void enterLiveRoom() override;
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) override;
    void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) override;
    void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) override;
    // Leaves the channel, removes the view and releases the assertion.
    void leaveLiveRoom() override;
    void muteAudio(bool mute) override;

    // true takes the display-sleep assertion (none when one is held), false releases it.
    void setIdleTimerDsiable(bool disable);

protected:
    // Through the main thread's queue: the view is hidden exactly while the video is muted.
    void showOrHideView() override;

private:
    ZQDisplaySleepAssertion::AssertionID m_ioAssertionID = ZQDisplaySleepAssertion::NoAssertion;
};
