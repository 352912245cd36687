#pragma once

#include <QtGlobal>

class QObject;
class ZQJSBridgeDeviceStatus;
class ZQJSBridgeOnlineUser;
class ZQJSBridgeUserStatus;
class ZQJSEquipmentLimitEvent;

// What a native classroom tile asks of its participant's media node.
class ZQMLiveNodeProtocol {
public:
    // The viewer's choices of video quality (changeVideoCategory); any value
    // other than Clear and Fluent is minimal: the video closed.
    enum VideoCategory : qint64 { Clear = 0, Minimal = 1, Fluent = 2 };

    virtual ~ZQMLiveNodeProtocol() = default;

    // The tile's engine canvas for the participant.
    virtual void enterLiveRoomWithCavas(QObject* canvas) = 0;
    virtual void updateUserStatus(const ZQJSBridgeUserStatus& status) = 0;
    virtual void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) = 0;
    virtual void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) = 0;
    virtual void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) = 0;
    virtual void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) = 0;
    virtual void leaveLiveRoom() = 0;
    virtual void muteAudio(bool mute) = 0;
    virtual void muteVideo(bool mute) = 0;
    virtual void onJoined() = 0;
    virtual void onOffline() = 0;
    virtual void onVideoMuted(bool muted) = 0;
    virtual void onBecomeActive() = 0;
    virtual void onResignActive() = 0;
    virtual bool shouldHideVideo() const = 0;
    // 0 for success.
    virtual qint64 changeVideoStateIfNeed() = 0;
    virtual qint64 changeVideoCategory(qint64 category) = 0;

    // The page's online list shows the user.
    virtual bool isOnline() const = 0;
    virtual void setIsOnline(bool online) = 0;
    // The engine reported the user in the channel.
    virtual bool isJoined() const = 0;
    virtual void setIsJoined(bool joined) = 0;
    // The user's video is off.
    virtual bool isVideoMuted() const = 0;
    virtual void setIsVideoMuted(bool muted) = 0;
    // The room is the active classroom session.
    virtual bool isActive() const = 0;
    virtual void setIsActive(bool active) = 0;
};
