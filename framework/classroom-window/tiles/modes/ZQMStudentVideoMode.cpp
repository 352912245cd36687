/*
 * Runs the student's own tile, whose node is the local one, so page notices act on the student's
 * own media as well as on the masks. Camera and microphone changes pair an operation with a mute
 * call, while a mouse change is an operation alone.
 */
#include "ZQMStudentVideoMode.h"

#include "media/nodes/native/ZQMLiveLocalNode.h"

ZQMStudentVideoMode::ZQMStudentVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                                         std::shared_ptr<ZQBaseLiveKit> liveKit,
                                         ZQMLiveViewDelegate* delegate, quint64 index)
    : ZQMBaseVideoMode(std::move(services), std::move(user), std::move(liveKit), delegate, index) {}

ZQMStudentVideoMode::~ZQMStudentVideoMode() = default;

ZQMLiveNodeProtocol* ZQMStudentVideoMode::node() {
    return localNode();
}

ZQMLiveLocalNode* ZQMStudentVideoMode::localNode() {
    if (!m_node)
        m_node = std::make_unique<ZQMLiveLocalNode>(services().nodes(), liveKit(), userOrEmpty());
    return m_node.get();
}

std::unique_ptr<ZMKVideoUICenter> ZQMStudentVideoMode::makeUICenter() {
    return std::make_unique<ZMKVideoUICenter>(services().views(), user(), false, nullptr);
}

void ZQMStudentVideoMode::configureViews() {
    // The base must run first: it builds the views and draws the initial status 2, StatusAbsent,
    // which the joined call then follows.
    ZQMBaseVideoMode::configureViews();
    // The own tile is joined and present from the start.
    uiCenter().userJoined(true, false);
}

void ZQMStudentVideoMode::cameraStateChanged(bool closed) {
    excuteOperation(CameraOperation, closed);
    // The same flag serves both calls: true is the off side of the operation and also mutes the
    // video.
    muteVideo(closed);
}

void ZQMStudentVideoMode::mouseStateChanged(bool prohibited) {
    excuteOperation(StudentMouseOperation, prohibited);
}

void ZQMStudentVideoMode::micophoneStateChanged(bool muted) {
    muteAudio(muted);
    excuteOperation(MicrophoneOperation, muted);
}
