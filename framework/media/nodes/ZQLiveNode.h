#pragma once

#include "ZQBaseLiveNode.h"

// A participant with media: the four state flags and what the own user and
// the others share in turning them into the view's visibility. Visibility
// changes go through the main thread's queue (showOrHideView), so a burst of
// reports ends in one state; a node destroyed meanwhile changes nothing.
//
// The flags `camera` and `microphone` of a status entry mean the device is
// on: false mutes the video (hiding the view) or the audio.
class ZQLiveNode : public ZQBaseLiveNode {
    Q_OBJECT
public:
    ZQLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit, ZQVideoView* videoView,
               const ZQJSBridgeUser& user, QObject* parent = nullptr);

    // The page's online list shows the user.
    bool isOnline() const { return m_isOnline; }
    // The engine reported the user in the channel.
    bool isJoined() const override { return m_isJoined; }
    // The user's video is off.
    bool isVideoMuted() const { return m_isVideoMuted; }
    // The node's room is the classroom session in use (not one kept for a reload).
    bool isActive() const { return m_isActive; }

    void enterLiveRoom() override;
    // The view takes the entry's frame (the origin frame stays) and the
    // video flag from its camera.
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) override;
    void onJoined() override;
    void onOffline() override;
    void onVideoMuted(bool muted) override;
    void onBecomeActive() override;
    // Hides the view at once and puts it back at its origin frame.
    void onResignActive() override;
    void refreshVideoViewMoveStatus(bool moved) override;

protected:
    virtual void showOrHideView() {}
    virtual void muteOrUnMuteRemoteVideo() {}

    void setVideoMutedFlag(bool muted) { m_isVideoMuted = muted; }

private:
    bool m_isOnline = false;
    bool m_isJoined = false;
    bool m_isVideoMuted = false;
    bool m_isActive = true;
};
