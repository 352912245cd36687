#pragma once

#include "ZQMLiveNode.h"
#include "platform/power/ZQDisplaySleepAssertion.h"

// The own user's node in the native classroom: the local preview, the
// channel join and leave, the local mutes, and the display kept awake while
// the user is in the channel. It counts as joined from its creation.
class ZQMLiveLocalNode : public ZQMLiveNode {
    Q_OBJECT
public:
    // The reason the desktop shows for keeping the display awake.
    static constexpr const char* DisplaySleepReason = "Tandeo in class";

    ZQMLiveLocalNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                     const ZQRoomUser& user, QObject* parent = nullptr);
    // Gives up a display-sleep assertion still held.
    ~ZQMLiveLocalNode() override;

    // The held display-sleep assertion, NoAssertion when none is held.
    ZQDisplaySleepAssertion::AssertionID ioAssertionID() const { return m_ioAssertionID; }

    // Starts the preview on the canvas and joins the channel. A join the
    // engine took (0) takes the display-sleep assertion unless one is held; a
    // refused join takes none.
    void enterLiveRoomWithCavas(QObject* canvas) override;
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) override;
    void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) override;
    // Leaves the channel and releases the assertion.
    void leaveLiveRoom() override;
    void muteAudio(bool mute) override;
    void muteVideo(bool mute) override;

    // true takes the display-sleep assertion (none when one is held), false releases it.
    void setIdleTimerDsiable(bool disable);

private:
    ZQDisplaySleepAssertion::AssertionID m_ioAssertionID = ZQDisplaySleepAssertion::NoAssertion;
};
