#pragma once

#include "ZQMBaseVideoMode.h"
#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/container/ZQVideoContainerProtocol.h"
#include "classroom/room/ZQNNodeContext.h"

// What the two tiles of the teacher's machine share: they are the command,
// tap and video delegates of their views, keep whether going on stage is
// prohibited and the message to show then, send the page the users' states
// the teacher changes, and answer the container's questions about double
// clicks, the stage and the courseware's frame the same way.
class ZQMTeacherSideVideoMode : public ZQMBaseVideoMode,
                                public ZQMCommandDelegate,
                                public ZQMathVideoViewTapDelegate,
                                public ZQMathVideoViewDelegate {
    Q_OBJECT

public:
    using ZQMBaseVideoMode::ZQMBaseVideoMode;

    const ZQNNodeContext& nodeContext() const { return m_nodeContext; }
    void onStage(bool prohibited, const QString& message) override;

    // ---- ZQMathVideoViewTapDelegate
    bool shouldResponds() override { return isClassBegin(); }
    void willSendToBack() override {}
    bool shouldRespondsDoubleClickOnStage(bool onStage) override;
    bool isOnStageProhibit() override { return m_nodeContext.isOnstageProhibit; }
    void showAlertIfNeed() override;

    // ---- ZQMathVideoViewDelegate (the common answers)
    bool shouldVideoViewMove() override { return isClassBegin(); }
    QRectF getPPTFrame() override;
    void doubleClickPoint(QWidget* videoView, const QPointF& point) override;
    void showAlertWithTips(const QString& tips, const QStringList& buttons) override;

protected:
    // The view assembler of the teacher's side, with this tile answering its
    // commands and taps.
    std::unique_ptr<ZMKVideoUICenter> makeUICenter() override;
    // "clientToClassroom" with the action and one user's state.
    void sendUserState(quint64 action, quint64 uid, quint64 role, bool mute);
    // "clientToClassroom" with the action and the state of every student;
    // no data list without students.
    void sendStudentsState(quint64 action, const QStringList& students, bool mute);
    QString tip(const char* key) const;
    // No star before the class begins: a tip instead. Whether a star may go.
    bool mayConferStar();
    // Back to the slot, reported to the window at the slot's size from (0, 0).
    void reportReturnToSlot(const QRectF& slot);

private:
    ZQNNodeContext m_nodeContext;
};
