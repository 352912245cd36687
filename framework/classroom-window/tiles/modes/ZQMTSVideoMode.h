#pragma once

#include "ZQMTeacherSideVideoMode.h"

#include <memory>

class ZQMLiveRemoteNode;
struct ZQNotification;

// A student's tile on the teacher's machine: that student's camera,
// microphone, mouse, a star and the return to the slot. The teacher's
// classroom-wide microphone and mouse changes reach it as notifications. A
// drag is reported to the window only once the tile has left its slot, and
// every begin reported gets its end.
class ZQMTSVideoMode : public ZQMTeacherSideVideoMode {
    Q_OBJECT

public:
    // Around the slot, a tile still counts as in it.
    static constexpr qreal SlotMargin = 2;

    ZQMTSVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                   std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    // Stops observing.
    ~ZQMTSVideoMode() override;

    ZQMLiveNodeProtocol* node() override;
    ZQMLiveRemoteNode* remoteNode();
    bool touchBeginSent() const { return m_touchBeginSent; }

    // ---- ZQMVideoMode
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override;
    void cameraStateChanged(bool closed) override;
    void mouseStateChanged(bool prohibited) override;
    void micophoneStateChanged(bool muted) override;
    void refreshStageCount(qint64 count) override;
    void resetVideoFrame() override;

    // ---- ZQMCommandDelegate: 4, 6, 8 and 11; any other code is a star.
    void commandExcutedWith(qint64 code) override;

    // ---- ZQMathVideoViewTapDelegate
    bool shouldResponds() override { return true; }

    // ---- ZQMathVideoViewDelegate
    bool shouldVideoViewScale() override;
    void touchesBeganPoint(QWidget* videoView, const QPointF& point) override;
    void touchesMovePoint(QWidget* videoView, const QPointF& point) override;
    void touchesEndPoint(QWidget* videoView, const QPointF& point) override;
    void scaleBeginPoint(QWidget* videoView, const QPointF& point) override;
    void scaleEndPoint(QWidget* videoView, const QPointF& point) override;

    // ---- the commands
    void cameraAction();
    void studentCameraAction();
    void studentMicophoneAction();
    void studentMouseAction();
    void conferStar();

protected:
    void configureViews() override;
    void didConfigureViews() override;

private:
    void regiserNotification();
    void micophoneChanged(const ZQNotification& notification);
    void mouseChanged(const ZQNotification& notification);
    // Whether the view lies at least partly outside the slot grown by SlotMargin.
    bool touchCounts(QWidget* videoView) const;
    void reportBegin(QWidget* videoView, const QPointF& point);
    void reportEnd(QWidget* videoView, const QPointF& point);

    std::unique_ptr<ZQMLiveRemoteNode> m_node;
    bool m_touchBeginSent = false;
};
