#pragma once

#include "ZQMTeacherSideVideoMode.h"

#include <QStringList>
#include <memory>

class ZQMLiveLocalNode;
class ZQRecorderContext;

// The teacher's own tile on the teacher's machine: the local camera and
// microphone and the classroom-wide controls (all students' microphones and
// mice, stars for all, all students on stage). The window shows a reminder
// while the teacher's camera or microphone is off. Putting everyone on stage
// is remembered for the day, so a teacher who comes back finds the students
// on stage again.
class ZQMTeacherVideoMode : public ZQMTeacherSideVideoMode {
    Q_OBJECT

public:
    ZQMTeacherVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                        std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    ~ZQMTeacherVideoMode() override;

    ZQMLiveNodeProtocol* node() override;
    ZQMLiveLocalNode* localNode();
    const QStringList& students() const { return m_students; }

    // ---- ZQMVideoMode
    void onJoined() override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override;
    void configureStudents(const QStringList& uids) override { m_students = uids; }
    void allMousesProhabit(bool prohibited) override;
    void allMicophoneMute(bool muted) override;
    void cameraStateChanged(bool closed) override;
    void mouseStateChanged(bool prohibited) override;
    void micophoneStateChanged(bool muted) override;
    void lockVideo(bool willGoStage, bool scaleEnable) override;
    void resetVideoFrame() override;
    quint64 statusAfter(quint64 bit, bool revert) override;
    quint64 stateAfter(quint64 bit, bool revert) override;

    // ---- ZQMCommandDelegate
    void commandExcutedWith(qint64 code) override;

    // ---- ZQMathVideoViewDelegate
    bool shouldVideoViewScale() override;
    void touchesBeganPoint(QWidget* videoView, const QPointF& point) override;
    void touchesMovePoint(QWidget* videoView, const QPointF& point) override;
    void touchesEndPoint(QWidget* videoView, const QPointF& point) override;
    void scaleBeginPoint(QWidget* videoView, const QPointF& point) override;
    void scaleEndPoint(QWidget* videoView, const QPointF& point) override;

    // ---- the commands
    void cameraAction();
    void teacherCameraAction();
    void micophoneAction();
    void teacherMicophoneAction();
    void studentsMicophoneAction();
    void studnetsMouseAction();
    void allStudentsOnStage();
    void conferStars();
    // Everyone back on stage when the day's record says so.
    void checkStageState();

protected:
    void configureViews() override;
    void didConfigureViews() override;

private:
    ZQRecorderContext& recorderContext();
    // The window's reminder, while the teacher's microphone or camera is off.
    void showMediaTipsBy(quint64 status, quint64 state);

    std::unique_ptr<ZQMLiveLocalNode> m_node;
    QStringList m_students;
    std::unique_ptr<ZQRecorderContext> m_recorderContext;
};
