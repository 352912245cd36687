#pragma once

#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/ZQMWeak.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/container/ZQVideoContainerProtocol.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "classroom/room/ZQRoomUser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <optional>

class QWidget;
class ZQCardAnimation;
class ZQClassroomContext;
class ZQMCommandView;
class ZQMPlaceholderView;
class ZQMStateView;
class ZQMVideoView;
class ZQMVolumeShowView;
class ZQTimerSource;
class ZQUserManager;

// What a tile's assembler reads and makes its views with: the logged-in user
// (its id, whether it is a teacher, its string tables), the classroom (its
// screen ratio, whether the machine has microphones), the views' timers and
// the screen's width, which limits a widening resize.
struct ZMKVideoUICenterServices {
    const ZQUserManager& user;
    const ZQClassroomContext& classroom;
    ZQTimerSource& timers;
    ZQMVideoContainer::ScreenWidth screenWidth = ZQMVideoContainer::mainScreenWidth;
};

// Builds one video tile in the window's tile parent and keeps its views in
// step: the slot's backdrop, the placeholder of an absent user, the volume
// bar shown while the user is away, the container with the render host, its
// own user strip and the live volume bar, the state overlay, the command
// overlay where the viewing role has one, and the card animation. All are
// siblings in the parent; only the container leaves the slot, so what shows
// depends on whether it still sits there (embedded).
//
// The tile controller tells it the slot, the masks, presence, class state and
// big mode; the container tells it where the pointer is. Views are made on
// first use and removed by cleanSubViews (or when the assembler goes).
// Main thread only.
class ZMKVideoUICenter : public QObject,
                         public ZQMathVideoViewTapDelegate,
                         public ZQVideoContainerProtocol,
                         public ZQMStateProtocol,
                         public ZQMCommandRefreshProtocol {
    Q_OBJECT

public:
    static constexpr quint64 TeacherRole = 1;
    static constexpr quint64 StudentRole = 2;
    // A container within this many points of its slot on every side counts as embedded.
    static constexpr qreal EmbedMargin = 15;
    static QColor backdropColor() { return QColor(52, 52, 82); }

    // An empty seat has no user. The owner id is read now.
    ZMKVideoUICenter(ZMKVideoUICenterServices services, std::optional<ZQRoomUser> user, bool isTeacher,
                     ZQMWeak<ZQMCommandDelegate> commandDelegate, QObject* parent = nullptr);
    ~ZMKVideoUICenter() override;

    // ---- fields
    bool isBigMode() const { return m_isBigMode; }
    void setIsBigMode(bool bigMode) { m_isBigMode = bigMode; }
    bool isTeacher() const { return m_isTeacher; }
    bool isClassBegin() const { return m_isClassBegin; }
    bool userJoined() const { return m_userJoined; }
    ZQMathVideoViewTapDelegate* delegateTap() const { return m_delegateTap.get(); }
    void setDelegateTap(ZQMWeak<ZQMathVideoViewTapDelegate> delegate) { m_delegateTap = delegate; }
    // What the engine draws the participant on; none before the render host is made.
    QObject* videoCanvas() const { return m_videoCanvas; }
    QWidget* pptView() const { return m_pptView; }
    void setPptView(QWidget* view) { m_pptView = view; }
    quint64 sdkType() const { return m_sdkType; }
    // Set before any view is made: the render host takes the engine's type.
    void setSdkType(quint64 type) { m_sdkType = type; }
    const std::optional<ZQRoomUser>& user() const { return m_user; }
    quint64 ownerID() const { return m_ownerID; }
    QWidget* supView() const { return m_supView; }
    QRectF originFrame() const { return m_originFrame; }
    QList<QWidget*> sortSubViewArray() const;

    // ---- views, made on first use
    ZQMStateView* viewState();
    ZQMVideoContainer* viewStatus();
    ZQMPlaceholderView* viewPlaceholder();
    // None where the viewing role has no command overlay (a student's own
    // tile, the teacher's tile seen by a student).
    ZQMCommandView* viewCommand();
    ZQMVideoView* viewVideo();
    ZQMUserInfoView* viewUser() const { return m_viewUser; }
    ZQCardAnimation* viewAnimation();
    QWidget* bottomPlaceView() const { return m_bottomPlaceView; }
    ZQMVolumeShowView* volumeShowView();
    ZQMVolumeShowView* volumeShowViewNone();

    // ---- building
    // Builds the tile in the parent at the slot frame; once.
    void setupView(QWidget* parent, const QRectF& frame);
    void configureStatusUserInfo();
    void showVolumeView();
    // The container's video delegate: the controllers of tiles that move.
    void configureVideoDelegate(ZQMWeak<ZQMathVideoViewDelegate> delegate);
    void cleanSubViews();

    // ---- layout
    // The slot views at the frame, and the container too when `containVideo`.
    void updateLayout(const QRectF& frame, bool containVideo);
    void forceSetFrame(const QRectF& frame, bool absent);
    // Leaves the container where it is after the class began when the user is absent.
    void resetFrameTo(const QRectF& frame, bool absent);
    QRectF videoFrame() const;
    QRectF locationInView(const QWidget* view);

    // ---- content
    void showName(const QString& name) override;
    void showPen(const QPixmap& pen) override;
    void starsArrival(qint64 count);
    void startInitialTotalPoint(qint64 count);
    // Plays the card (an empty URL shows the veil alone), then shows the star total.
    void cardFlipByURL(const QUrl& url, qint64 totalPoint);
    void refreshStudentStageCount(qint64 count);
    // A level of 0 to 255; others are taken as the nearer end.
    void refreshVolumeWithVolume(qint64 level);
    void refreshStateBy(quint64 mask) override;
    void btnAllStageEnable(bool enabled) override;
    void hideCommandView();
    void showUserView();
    void showStateView();
    void classBegin(bool begun) { m_isClassBegin = begun; }

    // ---- masks and presence
    void refreshStatusBy(quint64 mask) override;
    void refreshCommandBy(quint64 mask) override;
    void changeVolumeColor(quint64 commandMask);
    void changeStatusVisbale(bool hidden);
    void userJoined(bool joined, bool absent);
    void refreshStateViewByAbsent(bool absent);

    // ---- queries
    bool hasMics() const;
    // Whether the container still sits in its slot, give or take EmbedMargin.
    bool isEmbed() const;
    // Whether the container has left its slot altogether.
    bool isSplitted() const;

    // ---- ZQMathVideoViewTapDelegate
    bool shouldResponds() override;
    void willSendToBack() override;
    bool shouldRespondsDoubleClick() override;
    void cursorMoveInVideoView() override;
    void cursorOutOfVideoView() override;
    void videoViewMove() override {}
    void videoViewMoveEnd() override { controlPanelRecheck(); }
    void videoViewDouleClick() override { doubleClickControlPanelRecheck(); }
    bool shouldDrag() override;
    bool isOnStageProhibit() override;
    void showAlertIfNeed() override;

    void controlPanelRecheck();
    void doubleClickControlPanelRecheck();
    void resetCursor();
    void resetDefaultCursor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint64 userId() const { return m_user ? m_user->userid : 0; }
    quint64 userRole() const { return m_user ? m_user->role : 0; }
    bool hasUser() const { return m_user.has_value(); }
    // The teacher looks at a student's tile.
    bool teacherSeesStudent() const;
    void showStageCount(bool show);
    // Shows or hides a view placed in the tile parent; a view not placed yet
    // is left alone, so that it never opens as a window of its own.
    static void setPlacedHidden(QWidget* view, bool hidden);
    // Lays a subview of the container over the whole container.
    void fillContainer(QWidget* view);
    void setContainerFrame(const QRectF& frame);
    // Takes the view out of the tile and deletes it from the event loop.
    static void dropView(QWidget* view);

    ZMKVideoUICenterServices m_services;
    bool m_isBigMode = false;
    bool m_isTeacher;
    bool m_isClassBegin = true;
    bool m_userJoined = false;
    ZQMWeak<ZQMathVideoViewTapDelegate> m_delegateTap;
    QPointer<QObject> m_videoCanvas;
    QPointer<QWidget> m_pptView;
    quint64 m_sdkType = 0;
    std::optional<ZQRoomUser> m_user;
    quint64 m_ownerID;
    ZQMWeak<ZQMCommandDelegate> m_commandDelegate;
    QPointer<QWidget> m_supView;
    QRectF m_originFrame;
    bool m_builtSortList = false;

    QPointer<ZQMStateView> m_viewState;
    QPointer<ZQMVideoContainer> m_viewStatus;
    QPointer<ZQMPlaceholderView> m_viewPlaceholder;
    QPointer<ZQMCommandView> m_viewCommand;
    bool m_commandMade = false;
    QPointer<ZQMVideoView> m_viewVideo;
    QPointer<ZQMUserInfoView> m_viewUser;
    QPointer<ZQCardAnimation> m_viewAnimation;
    QPointer<QWidget> m_bottomPlaceView;
    QPointer<ZQMVolumeShowView> m_volumeShowView;
    QPointer<ZQMVolumeShowView> m_volumeShowViewNone;
};
