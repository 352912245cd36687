#pragma once

#include "ZQMLiveNode.h"
#include "media/nodes/ZQRemoteStreamRecord.h"
#include "network/qos/ZQQosRecorder.h"

// Every other participant's node in the native classroom: the user's canvas
// in the channel, the remote mutes, the high or low stream, the limited mode
// (the user's video closed here by the viewer's minimal quality, the page's
// down-grading or the machine's class) and the records of the user appearing
// in and vanishing from the page's online list.
//
// The user's video is muted at the engine while limited and joined, or while
// the room is not active; that is judged again on joining, on each change of
// the room's activity, of the limited flag and of the quality. A teacher's
// video is never muted by this rule. Joining applies the recorded audio and
// video mutes again.
class ZQMLiveRemoteNode : public ZQMLiveNode {
    Q_OBJECT
public:
    // Starts limited on a machine of the low class and fluent on one of the medium class.
    ZQMLiveRemoteNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                      const ZQRoomUser& user, QObject* parent = nullptr);

    // The user's video is closed.
    bool isLimited() const { return m_isLimited; }
    // The low (fluent) stream is wanted instead of the high one.
    bool isFluent() const { return m_isFluent; }
    // The last audio and video mutes asked of the engine for this user.
    bool isAudioMuteRecord() const { return m_streams.audioMuted; }
    bool isVideoMuteRecord() const { return m_streams.videoMuted; }

    void enterLiveRoomWithCavas(QObject* canvas) override;
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    // Records SignalLost when the user leaves the list and SignalOnline when
    // the user appears in it.
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) override;
    // Ignored on a machine of the low class.
    void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) override;
    void muteAudio(bool mute) override;
    void muteVideo(bool mute) override;
    void onJoined() override;
    void onBecomeActive() override;
    void onResignActive() override;
    bool shouldHideVideo() const override;
    qint64 changeVideoStateIfNeed() override;
    // Ignored (and answered 0) on a machine of the low class.
    qint64 changeVideoCategory(qint64 category) override;

    // A classroom record of the code with {"extra": {"userid": the user id}}.
    void qosRecordByCategory(ZQQosRecorder::Code code, quint64 userId);

private:
    bool m_isLimited = false;
    bool m_isFluent = false;
    ZQRemoteStreamRecord m_streams;
};
