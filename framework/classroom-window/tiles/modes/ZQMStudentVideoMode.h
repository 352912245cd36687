#pragma once

#include "ZQMBaseVideoMode.h"

#include <memory>

class ZQMLiveLocalNode;

// A student's own tile on the student's machine: the local camera and
// microphone, which the page switches through the live business, and the
// mouse permission. It offers no commands.
class ZQMStudentVideoMode : public ZQMBaseVideoMode {
    Q_OBJECT

public:
    ZQMStudentVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                        std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    ~ZQMStudentVideoMode() override;

    ZQMLiveNodeProtocol* node() override;
    ZQMLiveLocalNode* localNode();

    void cameraStateChanged(bool closed) override;
    void mouseStateChanged(bool prohibited) override;
    void micophoneStateChanged(bool muted) override;

protected:
    std::unique_ptr<ZMKVideoUICenter> makeUICenter() override;
    void configureViews() override;

private:
    std::unique_ptr<ZQMLiveLocalNode> m_node;
};
