#pragma once

#include "ZQMBaseVideoMode.h"
#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/container/ZQVideoContainerProtocol.h"

#include <memory>

class ZQMLiveRemoteNode;
class ZQMSSStateRecord;

// A classmate's tile on a student's machine. Its one control, a microphone
// button, lets the student stop hearing that classmate on this machine only;
// the choice is remembered per classroom for two days and applied again when
// the classmate comes back or the page puts the tile back in its slot. The
// page's microphone commands reach it only while it is on stage. When the
// machine does not receive other students' video (the page's device limit, or
// the minimal quality chosen here) it shows the device-limit card.
class ZQMSSVideoMode : public ZQMBaseVideoMode, public ZQMCommandDelegate, public ZQMathVideoViewTapDelegate {
    Q_OBJECT

public:
    ZQMSSVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                   std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    ~ZQMSSVideoMode() override;

    ZQMLiveNodeProtocol* node() override;
    ZQMLiveRemoteNode* remoteNode();

    // ---- ZQMVideoMode
    void updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) override;
    void cameraStateChanged(bool closed) override;
    void mouseStateChanged(bool prohibited) override;
    void micophoneStateChanged(bool muted) override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override;
    void resetVideoFrameBySignal() override;
    qint64 changeVideoCategory(qint64 category) override;

    // ---- ZQMCommandDelegate: any code is the microphone button.
    void commandExcutedWith(qint64 code) override;

    // ---- ZQMathVideoViewTapDelegate
    // No while the classmate is away.
    bool shouldResponds() override;
    void willSendToBack() override {}

    // ---- hearing the classmate
    void micophoneAction();
    void studentMicophoneAction();
    // The choice remembered for this classroom.
    virtual void configureMicphoneState();
    void muteMicphoneBy(bool muted);

protected:
    std::unique_ptr<ZMKVideoUICenter> makeUICenter() override;

private:
    ZQMSSStateRecord& hearingRecord();

    std::unique_ptr<ZQMLiveRemoteNode> m_node;
    std::unique_ptr<ZQMSSStateRecord> m_hearingRecord;
};
