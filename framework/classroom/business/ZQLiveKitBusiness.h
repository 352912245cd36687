/*
 * Keeps the tiles of a live class in a map keyed by user id text and turns page events and window
 * calls into work on those tiles, the media adapter and the window. A typical handler drops a null
 * event, finds the tile with liveNode, applies the change, and then refreshes what depends on
 * several tiles. Room info, adapter and window may each be absent, so handlers test for the ones
 * they use. Whether class has started is not a separate flag: it follows from m_acLayoutForBC,
 * which the start event creates or drops. In the other direction, sendCameraEvent builds an event
 * and passes it to send.
 */
#pragma once

#include "ZQClassRoomLiveDelegate.h"
#include "ZQLiveKitBusinessServices.h"
#include "classroom-window/services/ZQMVideoLayouts.h"
#include "classroom-window/services/ZQMVideoMode.h"
#include "classroom/room/ZQNNodeContext.h"
#include "classroom/room/ZQRoomInfo.h"
#include "media/livekit/ZQRejoinSchedule.h"
#include "media/sdk/ZQLiveKitEvent.h"
#include "network/device/ZQDeviceItem.h"
#include "web/events/ZQBaseBusiness.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <memory>
#include <optional>

class ZQBaseLiveKit;
class ZQCameraMoveStatusEvent;
class ZQDragToStageEvent;
class ZQJSAudioPlayEvent;
class ZQJSCameraEvent;
class ZQJSCameraListEvent;
class ZQJSDeviceListEvent;
class ZQJSEquipmentLimitEvent;
class ZQJSInitCardEvent;
class ZQJSLockVideoEvent;
class ZQJSMicrophoneEvent;
class ZQJSMicrophoneListEvent;
class ZQJSMixAudioEvent;
class ZQJSMoveCameraEvent;
class ZQJSMultiAudioEvent;
class ZQJSMuteRemoteAudioEvent;
class ZQJSPlaybackListEvent;
class ZQJSResetCameraEvent;
class ZQJSResizeEvent;
class ZQJSSelectCameraEvent;
class ZQJSSelectDeviceEvent;
class ZQJSSelectMicrophoneEvent;
class ZQJSSelectPlaybackEvent;
class ZQJSSendCardEvent;
class ZQJSSetVoumeEvent;
class ZQJSStartClassEvent;
class ZQJSUserStatusEvent;
class ZQJSVideoAdjustEvent;
class ZQJSVoiceEvaluaEvent;
class ZQMAgoraProtocol;
class ZQMJSClassRoomToClientEvent;
class ZQMLiveViewDelegate;
class ZQOnlineUserEvent;
class ZQStageCountEvent;

// The media business of the native classroom window: it picks the media
// adapter by the room's media line, keeps one tile per participant and per
// empty seat in step with the roster and the adapter's reports, turns the
// page's media and tile events into calls on the tiles, the adapter and the
// window, and tells the page what the media does. Main thread only; the
// adapter hands its events to the main thread.
class ZQLiveKitBusiness : public ZQBaseBusiness, public ZQClassRoomLiveDelegate {
    Q_OBJECT
public:
    // The room's role field is compared with these values, for example when a volume event is
    // accepted only for a Student. The role number that sendCameraEvent writes into its event
    // follows another rule and must not be read as this enum.
    enum Role : quint64 { Teacher = 1, Student = 2 };

    ZQLiveKitBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQLiveKitBusinessServices services,
                      ZQLiveKitBusinessOptions options = {}, QObject* parent = nullptr);
    // Stops observing and clears the classroom's downloads.
    ~ZQLiveKitBusiness() override;

    quint64 sTotalCount() const { return m_sTotalCount; }
    void setSTotalCount(quint64 count) { m_sTotalCount = count; }
    // The window, which must be a QObject too; held weakly.
    template <class Delegate> void setViewDelegate(Delegate* delegate) {
        // The same pointer is stored twice: as a QObject, so that Qt clears it when the window is
        // destroyed, and as the interface to call. A class that does not derive from both fails to
        // compile here, and a null delegate clears both.
        m_viewDelegateOwner = delegate;
        m_viewDelegate = delegate;
    }
    // Call this before using the window instead of reading m_viewDelegate, because that raw
    // pointer keeps its old value after the window is gone. Testing the QPointer turns a destroyed
    // window into null.
    ZQMLiveViewDelegate* viewDelegate() const { return m_viewDelegateOwner ? m_viewDelegate : nullptr; }
    QRectF activeRegion() const { return m_activeRegion; }
    void setActiveRegion(const QRectF& region) { m_activeRegion = region; }

    // What the window calls.
    void userEnterRoom(const ZQRoomInfo& roomInfo);
    void onRoomUserChanged(const ZQRoomInfo& roomInfo);
    void layoutSubNode();
    void doubleClickToRefreshLayoutWithNode(const ZQMVideoModePtr& node);
    void onAllStudentsOnStage(bool onStage);
    void userExit();
    // Returns 0 when the tiles all return 0 or there are no tiles, otherwise a nonzero result from
    // one of them.
    qint64 changeVideoCategory(qint64 category);
    // This call and the two after it return -1 when nativeLiveKit() gives no adapter.
    qint64 changeSpeakerBy(const QString& deviceId);
    qint64 changeMicophoneBy(const QString& deviceId);
    qint64 changeCameraBy(const QString& deviceId);
    // The adapter's devices of the kind; empty without an adapter.
    QList<ZQDeviceItem> deviceListWithDeviceType(ZQDeviceItem::Type type);
    void stopMixAndEffect();
    void updateStars();

    // ZQClassRoomLiveDelegate
    void leaveRoom() override;
    std::optional<double> cpuUsage() const override;

    // State.
    const std::optional<ZQRoomInfo>& roomInfo() const { return m_roomInfo; }
    // The pointer is borrowed: the business keeps its shared ownership, and the result is null
    // while there is no adapter.
    ZQBaseLiveKit* zqLiveKit() const { return m_zqLiveKit.get(); }
    quint64 zqLiveSDKType() const { return m_zqLiveSDKType; }
    // The layout object doubles as the flag, so a class counts as started while m_acLayoutForBC is
    // null. A start event with isStart false creates the object, and one with isStart true drops
    // it.
    bool hasStartClass() const { return !m_acLayoutForBC; }
    bool isDisguise() const { return m_isDisguise; }
    // User 42 is looked up under the text "42". An id without a tile gives a null pointer, which
    // the caller has to test.
    ZQMVideoModePtr liveNode(quint64 uid) const { return m_liveNodes.value(QString::number(uid)); }
    const QHash<QString, ZQMVideoModePtr>& liveNodes() const { return m_liveNodes; }
    const QList<ZQMVideoModePtr>& nullNodes() const { return m_nullNodes; }
    QList<ZQMVideoModePtr> getSortNodes() const;

    void becomeActiveRoom();
    void resignActiveRoom();
    void reJoinRoom();
    void destroyRoom();
    void destroyRoomByTerminal() { destroyRoom(); }
    void sendUserLiveKitOnlineToWeb();
    void refreshMicosState();
    void refreshMousesState();
    void onHanleLiveKitEvent(const ZQLiveKitEvent& event);
    void recordQosEventForInst(const QString& subEvent, const QJsonObject& params = {});
    void muteAudioStream(const QString& uid, bool muted);
    // Returns the adapter's own result, or -1 without an adapter. Page selections arrive through
    // selectDevice, which sets the device type first.
    qint32 setSelectedDevice(const ZQDeviceItem& device);
    void sendCameraEvent(const QRectF& rect, quint64 uid, qint64 moveAction);

    // The page's events.
    void handleZQJSUserStatusEvent(const std::shared_ptr<ZQJSUserStatusEvent>& event);
    void handleZQJSCameraEvent(const std::shared_ptr<ZQJSCameraEvent>& event);
    void handleZQJSMicrophoneEvent(const std::shared_ptr<ZQJSMicrophoneEvent>& event);
    void handleZQJSMoveCameraEvent(const std::shared_ptr<ZQJSMoveCameraEvent>& event);
    void handleZQOnlineUserEvent(const std::shared_ptr<ZQOnlineUserEvent>& event);
    void handleZQJSResizeEvent(const std::shared_ptr<ZQJSResizeEvent>& event);
    void handleZQJSResetCameraEvent(const std::shared_ptr<ZQJSResetCameraEvent>& event);
    void handleZQJSAudioPlayEvent(const std::shared_ptr<ZQJSAudioPlayEvent>& event);
    void handleZQJSMixAudioEvent(const std::shared_ptr<ZQJSMixAudioEvent>& event);
    void handleZQJSSetVoumeEvent(const std::shared_ptr<ZQJSSetVoumeEvent>& event);
    void handleZQJSMicrophoneListEvent(const std::shared_ptr<ZQJSMicrophoneListEvent>& event);
    void handleZQJSCameraListEvent(const std::shared_ptr<ZQJSCameraListEvent>& event);
    void handleZQJSSelectCameraEvent(const std::shared_ptr<ZQJSSelectCameraEvent>& event);
    void handleZQJSSelectMicrophoneEvent(const std::shared_ptr<ZQJSSelectMicrophoneEvent>& event);
    void handleZQJSMuteRemoteAudioEvent(const std::shared_ptr<ZQJSMuteRemoteAudioEvent>& event);
    void handleZQJSPlaybackListEvent(const std::shared_ptr<ZQJSPlaybackListEvent>& event);
    void handleZQJSSelectPlaybackEvent(const std::shared_ptr<ZQJSSelectPlaybackEvent>& event);
    void handleZQJSEquipmentLimitEvent(const std::shared_ptr<ZQJSEquipmentLimitEvent>& event);
    void handleZQMJSClassRoomToClientEvent(const std::shared_ptr<ZQMJSClassRoomToClientEvent>& event);
    void handleZQJSStartClassEvent(const std::shared_ptr<ZQJSStartClassEvent>& event);
    void handleZQJSSendCardEvent(const std::shared_ptr<ZQJSSendCardEvent>& event);
    void handleZQJSInitCardEvent(const std::shared_ptr<ZQJSInitCardEvent>& event);
    void handleZQStageCountEvent(const std::shared_ptr<ZQStageCountEvent>& event);
    void handleZQDragToStageEvent(const std::shared_ptr<ZQDragToStageEvent>& event);
    void handleZQCameraMoveStatusEvent(const std::shared_ptr<ZQCameraMoveStatusEvent>& event);
    void handleZQJSMultiAudioEvent(const std::shared_ptr<ZQJSMultiAudioEvent>& event);
    void handleZQJSVideoAdjustEvent(const std::shared_ptr<ZQJSVideoAdjustEvent>& event);
    void handleZQJSLockVideoEvent(const std::shared_ptr<ZQJSLockVideoEvent>& event);
    void handleZQJSVoiceEvaluaEvent(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event);

    // The speech scoring, when the business was given its services.
    ZQLiveKitBusinessSpeech* speech() const { return m_speech.get(); }

protected:
    void routeJSEvents(ZQJSEventCenter& center) override;

private:
    // The speech scoring's page event, when the business scores speech.
    void routeSpeechEvents(ZQJSEventRoutes<ZQLiveKitBusiness>& routes);
    void startUpLiveKit(const ZQRoomInfo& roomInfo);
    void handleUserChanged(const ZQRoomInfo& roomInfo, bool isJoinForAdd);
    void mergeRoomInfo(const ZQRoomInfo& roomInfo, bool isJoinForAdd);
    ZQMVideoModePtr addNodeForUser(const ZQRoomUser& user, qint64 index);
    ZQMVideoModePtr createNullNode(qint64 index);
    ZQMVideoModePtr remveNodeForUserId(const QString& uid);
    void updateLayoutForBC();
    void observeNotifications();
    void cancelReJoinRoomReq();
    void send(const ZQJSBridgeEventPtr& event);
    bool isTeacher() const;
    ZQMAgoraProtocol* nativeLiveKit() const;
    void onUserOffline(quint64 uid);
    QString audioSource(const QString& src);
    bool ignoresRemotePlay(bool isRemotePlay) const;
    void answerDeviceList(const std::shared_ptr<ZQJSDeviceListEvent>& request, ZQDeviceItem::Type type);
    void selectDevice(const std::shared_ptr<ZQJSSelectDeviceEvent>& select, ZQDeviceItem::Type type);
    void refreshPermissionState(bool microphones);

    // Has to stay declared before m_rejoins, whose initializer reads m_services.timers; members
    // are initialized in the order of their declaration.
    ZQLiveKitBusinessServices m_services;
    ZQLiveKitBusinessOptions m_options;
    // The key is the user id in plain decimal, as QString::number writes it. A key in another form
    // would be missed by liveNode.
    QHash<QString, ZQMVideoModePtr> m_liveNodes;
    QList<ZQMVideoModePtr> m_nullNodes;
    // Card ids that switch the celebration off: one of them on a counted entry of a send card
    // event makes the whole event pass false to celebrateForStar.
    QSet<qint64> m_setPassiveCard{6, 7};
    std::optional<ZQRoomInfo> m_roomInfo;
    std::shared_ptr<ZQBaseLiveKit> m_zqLiveKit;
    quint64 m_zqLiveSDKType = 0;
    QPointer<QObject> m_viewDelegateOwner;
    ZQMLiveViewDelegate* m_viewDelegate = nullptr;
    QRectF m_activeRegion;
    quint64 m_sTotalCount = 0;
    bool m_isDisguise = false;
    std::unique_ptr<ZQActiveLayoutForBC> m_acLayoutForBC;
    // The latest equipment limit event. It is shared with the tiles that were told of it, so its
    // fields should not be changed afterwards.
    std::shared_ptr<ZQJSEquipmentLimitEvent> m_limitEvent;
    // Holds whether going on stage is prohibited and the message that goes with it, as last set by
    // a camera move status event while the user was a teacher.
    ZQNNodeContext m_nodeContext;
    ZQRejoinSchedule m_rejoins{m_services.timers, this};
    QList<int> m_observers;
    bool m_observing = false;
    // Last, so that it goes first: it uses the adapter and the room.
    std::unique_ptr<ZQLiveKitBusinessSpeech> m_speech;
};
