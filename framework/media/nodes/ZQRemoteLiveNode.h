#pragma once

#include "ZQLiveNode.h"
#include "ZQRemoteStreamRecord.h"

// Every other participant's node: the user's canvas in the channel, the
// remote mutes, the high or low stream, the limited mode (the user's video
// closed here by the page's down-grading or by the machine's class) and the
// records of the user appearing in and vanishing from the page's online list.
//
// At any time the view shows while the user is joined and the video is not
// muted, with the background image instead of the video while limited. The
// user's video is muted at the engine while limited or while the room is not
// active; that is judged again on joining, on each change of the room's
// activity and of the limited flag. Joining applies the recorded audio and
// video mutes again.
class ZQRemoteLiveNode : public ZQLiveNode {
    Q_OBJECT
public:
    // Starts limited on a machine of the low class.
    ZQRemoteLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                     ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent = nullptr);

    bool isLimited() const { return m_isLimited; }
    // The low (fluent) stream is wanted instead of the high one.
    bool isFluent() const { return m_isFluent; }
    // The last audio and video mutes asked of the engine for this user.
    bool isAudioMuteRecord() const { return m_streams.audioMuted; }
    bool isVideoMuteRecord() const { return m_streams.videoMuted; }
    // Limited in effect: limited, joined and not the teacher.
    bool isLimited_Imp() const;

    void enterLiveRoom() override;
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override;
    // Records "SIGNAL_ONLINE" when the user appears in the list and
    // "SIGNAL_LOST" when the user leaves it.
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) override;
    // Ignored on a machine of the low class.
    void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) override;
    void leaveLiveRoom() override;
    void muteAudio(bool mute) override;
    void muteVideo(bool mute);
    void onJoined() override;

    // A classroom record of the sub-event with {"extra": {"userid": the user id}}.
    void qosRecordBySubevent(const QString& subEvent, quint64 userId);

protected:
    void showOrHideView() override;
    void muteOrUnMuteRemoteVideo() override;

private:
    bool m_isLimited = false;
    bool m_isFluent = false;
    ZQRemoteStreamRecord m_streams;
};
