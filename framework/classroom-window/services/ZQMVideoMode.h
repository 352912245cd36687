#pragma once

#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class ZQJSEquipmentLimitEvent;

// One video tile of the native classroom window: a participant's seat (or an
// empty one) and the participant's media node, which the tile owns. The kinds
// of tile differ in what they show; an empty-seat tile ignores the state and
// permission changes. The businesses drive tiles only through this interface.
class ZQMVideoMode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ZQMVideoMode() override = default;

    // Media room of the tile's node.
    virtual void enterLiveRoom() = 0;
    virtual void leaveLiveRoom() = 0;
    virtual void onJoined() = 0;
    virtual void onOffline() = 0;
    virtual void onVideoMuted(bool muted) = 0;
    virtual void onBecomeActive() = 0;
    virtual void onResignActive() = 0;

    // States the page reports.
    virtual void updateUserStatus(const ZQJSBridgeUserStatus& status) = 0;
    virtual void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) = 0;
    virtual void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) = 0;
    virtual void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) = 0;
    virtual void updateLimitStatus(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) = 0;
    virtual void cameraStateChanged(bool closed) = 0;
    virtual void micophoneStateChanged(bool muted) = 0;
    virtual void mouseStateChanged(bool prohibited) = 0;
    virtual void classBegin(bool begun) = 0;
    virtual void onStage(bool prohibited, const QString& message) = 0;
    virtual void lockVideo(bool willGoStage, bool scaleEnable) = 0;

    // Stars and cards.
    virtual void refreshStageCount(qint64 count) = 0;
    virtual void startInitialTotalPoint(qint64 totalPoint) = 0;
    // Card ids 1 to 7 and 9 name the card's animation.
    virtual void flipCardBy(qint64 cardId, qint64 totalPoint) = 0;
    // True plays the "positive" sound effect, false the "passive" one.
    virtual void celebrateForStar(bool positive) = 0;
    virtual void updateStar() = 0;

    // Media of the tile's node.
    virtual void updateVolume(quint64 volume) = 0;
    virtual void muteAudio(bool muted) = 0;
    // 0 on success.
    virtual qint64 changeVideoCategory(qint64 category) = 0;
    virtual void configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate) = 0;
    virtual void restoreVideoEncoderConfigration() = 0;

    // Frames and places.
    virtual void setVideoFrameBySignal(const QRectF& frame) = 0;
    // Back to the window's frame for the tile's index.
    virtual void resetVideoFrameBySignal() = 0;
    virtual void forceSetVideoFrame(const QRectF& frame) = 0;
    virtual QRectF videoFrame() const = 0;
    virtual bool isBigVideoMode() const = 0;
    // Leaves big mode and goes back to the tile's slot.
    virtual void resetVideoFrame() = 0;
    virtual void resetToBigMode() = 0;
    // Leaves big mode where the tile is.
    virtual void resetBigMode() = 0;
    // A frame of the before-class grid.
    virtual void setVideoFrame(const QRectF& frame) = 0;
    // Puts the tile on stage at the frame and tells the window, which tells the page.
    virtual void setVideoFrameForActive(const QRectF& frame) = 0;
    // Enters big mode across the stage's width.
    virtual void doubleClickToRefreshLayout() = 0;
    // Whether the tile has left its slot.
    virtual bool isOnStage() const = 0;
    // Whether the tile shows the teacher.
    virtual bool isTeacher() const = 0;
    // Fetches the frame again when the index changes.
    virtual void adjustFIndex(qint64 index) = 0;
    virtual void retrieveFrame() = 0;

    virtual bool isSignalOnline() const = 0;
    // Whether the tile's node has joined the channel.
    virtual bool isLiveKitOnline() const = 0;
    virtual bool isAudioMuted() const = 0;
    virtual bool isMouseProhabit() const = 0;

    // The teacher's tile: its students and their shared permissions.
    virtual void configureStudents(const QStringList& uids) = 0;
    virtual void allMicophoneMute(bool muted) = 0;
    virtual void allMousesProhabit(bool prohibited) = 0;
};

using ZQMVideoModePtr = std::shared_ptr<ZQMVideoMode>;
