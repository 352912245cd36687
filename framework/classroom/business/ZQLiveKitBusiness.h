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
class ZQJSEquipmentLimitEvent;
class ZQMAgoraProtocol;
class ZQMLiveViewDelegate;

// The media business of the native classroom window: it picks the media
// adapter by the room's media line, keeps one tile per participant and per
// empty seat in step with the roster and the adapter's reports, turns the
// page's media and tile events into calls on the tiles, the adapter and the
// window, and tells the page what the media does. Main thread only; the
// adapter hands its events to the main thread.
class ZQLiveKitBusiness : public ZQBaseBusiness, public ZQClassRoomLiveDelegate {
    Q_OBJECT
public:
    enum Role : quint64 { Teacher = 1, Student = 2 };

    ZQLiveKitBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQLiveKitBusinessServices services,
                      ZQLiveKitBusinessOptions options = {}, QObject* parent = nullptr);
    // Stops observing and clears the classroom's downloads.
    ~ZQLiveKitBusiness() override;

    QStringList jsEvents() const override;

    quint64 sTotalCount() const { return m_sTotalCount; }
    void setSTotalCount(quint64 count) { m_sTotalCount = count; }
    // The window, which must be a QObject too; held weakly.
    template <class Delegate> void setViewDelegate(Delegate* delegate) {
        m_viewDelegateOwner = delegate;
        m_viewDelegate = delegate;
    }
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
    qint64 changeVideoCategory(qint64 category);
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
    ZQBaseLiveKit* zqLiveKit() const { return m_zqLiveKit.get(); }
    quint64 zqLiveSDKType() const { return m_zqLiveSDKType; }
    bool hasStartClass() const { return !m_acLayoutForBC; }
    bool isDisguise() const { return m_isDisguise; }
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
    qint32 setSelectedDevice(const ZQDeviceItem& device);
    void sendCameraEvent(const QRectF& rect, quint64 uid, qint64 moveAction);

    // The page's events.
    Q_INVOKABLE void handleZQJSUserStatusEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSCameraEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMicrophoneEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMoveCameraEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQOnlineUserEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSResizeEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSResetCameraEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSAudioPlayEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMixAudioEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSSetVoumeEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMicrophoneListEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSCameraListEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSSelectCameraEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSSelectMicrophoneEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMuteRemoteAudioEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSPlaybackListEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSSelectPlaybackEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSEquipmentLimitEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQMJSClassRoomToClientEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSStartClassEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSSendCardEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSInitCardEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQStageCountEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQDragToStageEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQCameraMoveStatusEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSMultiAudioEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSVideoAdjustEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSLockVideoEvent(ZQJSBridgeEventPtr event);
    Q_INVOKABLE void handleZQJSVoiceEvaluaEvent(ZQJSBridgeEventPtr event);

    // The speech scoring, when the business was given its services.
    ZQLiveKitBusinessSpeech* speech() const { return m_speech.get(); }

private:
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
    void answerDeviceList(const ZQJSBridgeEventPtr& event, ZQDeviceItem::Type type);
    void selectDevice(const ZQJSBridgeEventPtr& event, ZQDeviceItem::Type type);
    void refreshPermissionState(bool microphones);

    ZQLiveKitBusinessServices m_services;
    ZQLiveKitBusinessOptions m_options;
    QHash<QString, ZQMVideoModePtr> m_liveNodes;
    QList<ZQMVideoModePtr> m_nullNodes;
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
    std::shared_ptr<ZQJSEquipmentLimitEvent> m_limitEvent;
    ZQNNodeContext m_nodeContext;
    ZQRejoinSchedule m_rejoins{m_services.timers, this};
    QList<int> m_observers;
    bool m_observing = false;
    // Last, so that it goes first: it uses the adapter and the room.
    std::unique_ptr<ZQLiveKitBusinessSpeech> m_speech;
};
