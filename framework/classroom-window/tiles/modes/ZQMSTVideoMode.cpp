/*
 * Shows the teacher's camera and microphone states by turning each page notice into one mask
 * operation. The media node is made on first request and kept for the tile's life.
 */
#include "ZQMSTVideoMode.h"

#include "media/nodes/native/ZQMLiveRemoteNode.h"

ZQMSTVideoMode::ZQMSTVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                               std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                               quint64 index)
    : ZQMBaseVideoMode(std::move(services), std::move(user), std::move(liveKit), delegate, index) {}

ZQMSTVideoMode::~ZQMSTVideoMode() = default;

ZQMLiveNodeProtocol* ZQMSTVideoMode::node() {
    return remoteNode();
}

ZQMLiveRemoteNode* ZQMSTVideoMode::remoteNode() {
    if (!m_node)
        m_node = std::make_unique<ZQMLiveRemoteNode>(services().nodes(), liveKit(), userOrEmpty());
    return m_node.get();
}

std::unique_ptr<ZMKVideoUICenter> ZQMSTVideoMode::makeUICenter() {
    // The null command delegate is what leaves this tile without commands.
    return std::make_unique<ZMKVideoUICenter>(services().views(), user(), false, nullptr);
}

void ZQMSTVideoMode::cameraStateChanged(bool closed) {
    excuteOperation(CameraOperation, closed);
}

void ZQMSTVideoMode::micophoneStateChanged(bool muted) {
    // Changes the masks and views only; unlike the classmate's tile, it makes no muteAudio call.
    excuteOperation(MicrophoneOperation, muted);
}
