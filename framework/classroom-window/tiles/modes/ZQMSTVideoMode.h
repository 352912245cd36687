#pragma once

#include "ZQMBaseVideoMode.h"

#include <memory>

class ZQMLiveRemoteNode;

// The teacher's tile on a student's machine: the teacher's camera and
// microphone states. It has no mouse state and offers no commands.
class ZQMSTVideoMode : public ZQMBaseVideoMode {
    Q_OBJECT

public:
    ZQMSTVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                   std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    ~ZQMSTVideoMode() override;

    ZQMLiveNodeProtocol* node() override;
    ZQMLiveRemoteNode* remoteNode();

    void cameraStateChanged(bool closed) override;
    void micophoneStateChanged(bool muted) override;

protected:
    std::unique_ptr<ZMKVideoUICenter> makeUICenter() override;

private:
    std::unique_ptr<ZQMLiveRemoteNode> m_node;
};
