#pragma once

#include "ZQMLiveNodeProtocol.h"
#include "media/nodes/ZQLiveNodeServices.h"

#include <QObject>
#include <memory>

class ZQBaseLiveKit;
class ZQRoomUser;

// One participant of the native classroom bound to the room's media session,
// which every node of the room shares. Unlike a web-classroom node it owns no
// view: the tile hands it an engine canvas on entering and decides itself what
// to show from the flags the node keeps.
//
// This base keeps the identity and the four flags; its media operations do
// nothing. The flags `camera` and `microphone` of a status entry mean the
// device is on: false mutes the video or the audio. Main thread for the page's
// entries; engine events come through the tile.
class ZQMLiveNode : public QObject, public ZQMLiveNodeProtocol {
    Q_OBJECT
public:
    enum Role : quint64 { Teacher = 1 };

    // Takes the room user's id and role.
    ZQMLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit, const ZQRoomUser& user,
                QObject* parent = nullptr);

    quint64 uid() const { return m_uid; }
    quint64 role() const { return m_role; }
    const std::shared_ptr<ZQBaseLiveKit>& liveKit() const { return m_liveKit; }

    void enterLiveRoomWithCavas(QObject* canvas) override { Q_UNUSED(canvas) }
    // The video flag from the entry's camera; its frame is not used.
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) override;
    void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) override { Q_UNUSED(event) }
    void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) override { Q_UNUSED(status) }
    void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) override { Q_UNUSED(status) }
    void leaveLiveRoom() override {}
    void muteAudio(bool mute) override { Q_UNUSED(mute) }
    void muteVideo(bool mute) override { Q_UNUSED(mute) }
    void onJoined() override;
    void onOffline() override;
    void onVideoMuted(bool muted) override;
    void onBecomeActive() override;
    void onResignActive() override;
    bool shouldHideVideo() const override { return m_isVideoMuted; }
    qint64 changeVideoStateIfNeed() override { return 0; }
    qint64 changeVideoCategory(qint64 category) override;

    bool isOnline() const override { return m_isOnline; }
    void setIsOnline(bool online) override { m_isOnline = online; }
    bool isJoined() const override { return m_isJoined; }
    void setIsJoined(bool joined) override { m_isJoined = joined; }
    bool isVideoMuted() const override { return m_isVideoMuted; }
    void setIsVideoMuted(bool muted) override { m_isVideoMuted = muted; }
    bool isActive() const override { return m_isActive; }
    void setIsActive(bool active) override { m_isActive = active; }

protected:
    const ZQLiveNodeServices m_services;

private:
    quint64 m_uid = 0;
    quint64 m_role = 0;
    std::shared_ptr<ZQBaseLiveKit> m_liveKit;
    bool m_isOnline = false;
    bool m_isJoined = false;
    bool m_isVideoMuted = false;
    bool m_isActive = true;
};
