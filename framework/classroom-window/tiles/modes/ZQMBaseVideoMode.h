#pragma once

#include "ZQMVideoModeServices.h"
#include "classroom-window/services/ZQMVideoMode.h"
#include "classroom/room/ZQRoomUser.h"
#include "web/bridge/ZQJSBridgeEvent.h"

#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class ZMKVideoUICenter;
class ZQBaseLiveKit;
class ZQClassRoomAlertDelegate;
class ZQMLiveNodeProtocol;
class ZQMLiveViewDelegate;
class ZQRecorderContext;

// The controller of one video tile: a participant (or an empty seat) seen in
// one viewing role. It keeps three masks, from which the tile's views are
// drawn: the status (which card or placeholder covers the tile), the state
// (which closed-state icons show) and the command mask (which buttons offer to
// turn something off). Six operations change them together; the roles' own
// controllers turn the overlays' commands into operations, page events and
// media calls. It owns the participant's media node (the roles make it; an
// empty seat has none) and the tile's view assembler, and reaches the window
// through the delegate it was made with, held weakly.
//
// Made in two steps by the factory: the constructor, then setUp(), which
// builds the views and runs the role's own set-up. Main thread only.
class ZQMBaseVideoMode : public ZQMVideoMode, public std::enable_shared_from_this<ZQMBaseVideoMode> {
    Q_OBJECT

public:
    enum Operation : qint64 {
        CameraOperation = 1,
        MicrophoneOperation = 2,
        StudentsMicrophonesOperation = 3,
        StudentMouseOperation = 4,
        StudentsMiceOperation = 5,
        AllOnStageOperation = 6,
    };
    // Status mask.
    static constexpr quint64 StatusLimited = 1;
    static constexpr quint64 StatusAbsent = 2;
    static constexpr quint64 StatusCameraOff = 4;
    static constexpr quint64 InitialStatus = 2;
    static constexpr quint64 InitialState = 8;
    static constexpr quint64 InitialCommand = 46;
    // Command mask bits read here.
    static constexpr quint64 CommandMouseOn = 1;
    static constexpr quint64 CommandCameraOn = 2;
    static constexpr quint64 CommandMicrophoneOn = 4;
    static constexpr quint64 CommandStudentsMicrophonesOn = 8;
    static constexpr quint64 CommandStudentsMiceOn = 16;
    static constexpr quint64 CommandAllOnStageOffered = 32;
    static constexpr quint64 TeacherRole = 1;
    static constexpr quint64 StudentRole = 2;

    // The window is held weakly (it must be a QObject); its notices are asked
    // of it when it shows them too.
    ZQMBaseVideoMode(ZQMVideoModeServices services, std::optional<ZQRoomUser> user,
                     std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate, quint64 index);
    // Removes the tile's views.
    ~ZQMBaseVideoMode() override;

    // The second step of making a tile: builds its views, then the role's own set-up.
    void setUp();

    // ---- fields
    const std::optional<ZQRoomUser>& user() const { return m_user; }
    // The participant, or an empty one for an empty seat.
    ZQRoomUser userOrEmpty() const { return m_user.value_or(ZQRoomUser()); }
    const std::shared_ptr<ZQBaseLiveKit>& liveKit() const { return m_liveKit; }
    quint64 index() const { return m_index; }
    bool onStageEnable() const { return m_onStageEnable; }
    void setOnStageEnable(bool enabled) { m_onStageEnable = enabled; }
    bool scaleEnable() const { return m_scaleEnable; }
    void setScaleEnable(bool enabled) { m_scaleEnable = enabled; }
    bool isClassBegin() const { return m_isClassBegin; }
    void setIsBigVideoMode(bool bigMode) { m_isBigVideoMode = bigMode; }
    quint64 currentStatus() const { return m_status; }
    quint64 currentState() const { return m_state; }
    quint64 currentCmdState() const { return m_cmdState; }
    // 1 the Agora engine, 2 the Tencent one.
    qint64 currentSDKType() const;
    // Made on first use.
    ZMKVideoUICenter& uiCenter();
    // The participant's node; none for an empty seat.
    virtual ZQMLiveNodeProtocol* node() { return nullptr; }

    // ---- the masks
    // Operation 1 to 6; revert YES is the off side (closed, forbidden, all on
    // stage). Answers revert, or NO, changing nothing, for another number.
    bool excuteOperation(qint64 operation, bool revert);
    // Revert NO sets the bit, YES clears it; the new mask.
    virtual quint64 statusAfter(quint64 bit, bool revert);
    virtual quint64 stateAfter(quint64 bit, bool revert);
    quint64 cmdStateAfter(quint64 bit, bool revert);
    // The change, pushed to the views; answer revert.
    bool resultOfRefreshCommandViewBy(quint64 bit, bool revert);
    bool resultOfRefreshStateViewBy(quint64 bit, bool revert);
    bool resultOfRefreshStatusViewBy(quint64 bit, bool revert);
    void refreshStateViewBy(quint64 bit, bool revert) { resultOfRefreshStateViewBy(bit, revert); }
    void refreshStatusViewBy(quint64 bit, bool revert) { resultOfRefreshStatusViewBy(bit, revert); }

    // ---- helpers of the roles
    void retrieveFrame_Imp(bool containVideo);
    void showPenByIndex(qint64 penIndex);
    static QString penImageName(qint64 penIndex);
    // The card's animation; none for a type without one.
    static QUrl cardURL(qint64 cardType);
    void sendJSEvent(const ZQJSBridgeEventPtr& event);
    void showTips(const QString& text, qint64 type);
    void showToast(const QString& message);
    void hideCommand();
    void muteVideo(bool muted);

    // ---- ZQMVideoMode
    void enterLiveRoom() override;
    void leaveLiveRoom() override;
    void onJoined() override;
    void onOffline() override;
    void onVideoMuted(bool muted) override;
    void onBecomeActive() override;
    void onResignActive() override;
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) override;
    void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override;
    void updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) override;
    void cameraStateChanged(bool closed) override { Q_UNUSED(closed) }
    void micophoneStateChanged(bool muted) override { Q_UNUSED(muted) }
    void mouseStateChanged(bool prohibited) override { Q_UNUSED(prohibited) }
    void classBegin(bool begun) override;
    void onStage(bool prohibited, const QString& message) override;
    void lockVideo(bool willGoStage, bool scaleEnable) override;
    void refreshStageCount(qint64 count) override { Q_UNUSED(count) }
    void startInitialTotalPoint(qint64 totalPoint) override;
    void flipCardBy(qint64 cardId, qint64 totalPoint) override;
    void celebrateForStar(bool positive) override;
    void updateStar() override {}
    void updateVolume(quint64 volume) override;
    void muteAudio(bool muted) override;
    qint64 changeVideoCategory(qint64 category) override;
    void configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) override;
    void restoreVideoEncoderConfigration() override;
    void setVideoFrameBySignal(const QRectF& frame) override;
    void resetVideoFrameBySignal() override;
    void forceSetVideoFrame(const QRectF& frame) override;
    QRectF videoFrame() const override;
    bool isBigVideoMode() const override { return m_isBigVideoMode; }
    void resetVideoFrame() override;
    void resetToBigMode() override;
    void resetBigMode() override;
    void setVideoFrame(const QRectF& frame) override;
    void setVideoFrameForActive(const QRectF& frame) override;
    void doubleClickToRefreshLayout() override;
    bool isOnStage() const override;
    bool isTeacher() const override;
    void adjustFIndex(qint64 index) override;
    void retrieveFrame() override;
    bool isSignalOnline() const override;
    bool isLiveKitOnline() const override;
    bool isAudioMuted() const override;
    bool isMouseProhabit() const override;
    void configureStudents(const QStringList& uids) override { Q_UNUSED(uids) }
    void allMicophoneMute(bool muted) override { Q_UNUSED(muted) }
    void allMousesProhabit(bool prohibited) override { Q_UNUSED(prohibited) }

protected:
    // The view assembler of the role: the base's has no user, is not the
    // teacher's and has no command delegate.
    virtual std::unique_ptr<ZMKVideoUICenter> makeUICenter();
    // Builds the views at the slot and draws the masks and the pen; the roles
    // add theirs after.
    virtual void configureViews();
    // The role's own set-up, after the views.
    virtual void didConfigureViews() {}

    const ZQMVideoModeServices& services() const { return m_services; }
    // The window, while it lives.
    ZQMLiveViewDelegate* delegate() const;
    // The window's notices, while it lives and when it shows them.
    ZQClassRoomAlertDelegate* alertDelegate() const;
    // This tile as the window's calls want it; none when not made by the factory.
    ZQMVideoModePtr selfPointer();
    bool isAbsent() const { return m_status & StatusAbsent; }
    // Whether the logged-in user teaches.
    bool viewerIsTeacher() const;
    quint64 userId() const { return m_user ? m_user->userid : 0; }
    quint64 userRole() const { return m_user ? m_user->role : 0; }
    // The day's record of a big tile, and its key "<classroom id>_<user id>".
    ZQRecorderContext& bigModeRecorderContext();
    QString bigModeKey() const;
    void recordBigMode(bool bigMode);
    // Big mode back from the day's record, the frame left as it is.
    void restoreBigModeFromRecord();

private:
    ZQMVideoModeServices m_services;
    std::optional<ZQRoomUser> m_user;
    std::shared_ptr<ZQBaseLiveKit> m_liveKit;
    QPointer<QObject> m_delegateOwner;
    ZQMLiveViewDelegate* m_delegate = nullptr;
    ZQClassRoomAlertDelegate* m_alerts = nullptr;
    quint64 m_index;
    quint64 m_status = InitialStatus;
    quint64 m_state = InitialState;
    quint64 m_cmdState = InitialCommand;
    bool m_onStageEnable = false;
    bool m_scaleEnable = false;
    bool m_isClassBegin = true;
    bool m_isBigVideoMode = false;
    std::unique_ptr<ZMKVideoUICenter> m_uiCenter;
    std::unique_ptr<ZQRecorderContext> m_bigModeRecorderContext;
};
