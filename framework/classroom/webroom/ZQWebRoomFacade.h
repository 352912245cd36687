#pragma once

#include "ZQWebRoomServices.h"
#include "classroom/context/ZQReusableRoom.h"
#include "media/livekit/ZQRejoinSchedule.h"
#include "media/sdk/ZQLiveKitEvent.h"
#include "media/video/ZQVideoRenderViewDelegate.h"
#include "network/device/ZQDeviceItem.h"
#include "web/bridge/ZQJSBridgeEvent.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ZQBaseLiveNode;
class ZQJSBridgeUser;
class ZQJSDeviceListEvent;
class ZQJSEnterRoomEvent;
class ZQJSSelectDeviceEvent;
class ZQVideoView;

// The media side of one room of the web classroom: the media adapter, one
// participant node per user bound to a video view laid over the page at the
// page's frame for that user, the page's media and tile events, the teacher's
// tile drags and the adapter's events turned into page events.
//
// Everything the page should get goes to the event callback: page events
// (ZQJSBridgeEventPtr) and, for adapter event 7, the adapter's payload as it
// came. Main thread only; the adapter hands its events to the main thread.
class ZQWebRoomFacade : public QObject, public ZQReusableRoom, public ZQVideoRenderViewDelegate {
    Q_OBJECT
public:
    using EventCallBack = std::function<void(const QVariant& object)>;
    using DevicesCompletion = std::function<void(const QList<ZQDeviceItem>& devices)>;

    enum Role : qint64 { Teacher = 1, Student = 2, Fireman = 3 };

    // No media until the room is entered. The video views go into the container view.
    ZQWebRoomFacade(const QString& channelId, const QString& roomId, QWidget* containerView,
                    ZQWebRoomServices services, ZQWebRoomOptions options = {}, QObject* parent = nullptr);
    // Destroys the room.
    ~ZQWebRoomFacade() override;

    EventCallBack eventCallBack() const { return m_eventCallBack; }
    void setEventCallBack(EventCallBack callback) { m_eventCallBack = std::move(callback); }

    QString channelId() const { return m_channelId; }
    QString roomId() const { return m_roomId; }
    qint64 myselfRole() const { return m_myselfRole; }
    quint64 myselfId() const { return m_myselfId; }
    bool myIsTeacher() const { return m_myselfRole == Teacher; }
    // 1 Agora, 2 Tencent; also the video views' type.
    qint64 zqLiveSDKType() const { return m_zqLiveSDKType; }
    bool canMove() const { return m_canMove; }
    const std::shared_ptr<ZQBaseLiveKit>& zqLiveKit() const { return m_zqLiveKit; }
    const QList<std::shared_ptr<ZQBaseLiveNode>>& liveNodes() const { return m_liveNodes; }
    std::shared_ptr<ZQBaseLiveNode> liveNodeOfUid(quint64 uid) const;

    // Entering and the participants.
    void handleEnterRoomEvent(const ZQJSEnterRoomEvent& event);
    void onLoadLiveKit(const ZQJSEnterRoomEvent& event);
    std::shared_ptr<ZQBaseLiveNode> createLiveNode(const ZQJSBridgeUser& user, bool draggable);
    void addNodeForUser(const ZQJSBridgeUser& user);
    void muteAudioStream(quint64 uid, bool muted);
    void becomeActiveRoom();
    void resignActiveRoom();
    void reJoinRoom();
    void stopMixAndEffect();
    void leaveRoom();
    // ZQReusableRoom: leaves, then ends the adapter; a second call only completes.
    void destroyRoom(std::function<void()> completion) override;
    void destroyRoomByTerminal();
    void cancelReJoinRoomReq();

    // QoS: a classroom record, the instance's form with the adapter's CPU use added.
    static void recordQosEventForClass(ZQQosSink& qos, const QString& subEvent,
                                       const QJsonObject& props = {});
    void recordQosEventForInst(const QString& subEvent, const QJsonObject& props = {});
    void reportQosOfDeviceByEnterRoom();

    // The page's events.
    void handleRoomEvent(const ZQJSBridgeEventPtr& event);
    void handleEquipmentLimitEvent(const ZQJSBridgeEventPtr& event);
    void handleChangeTeacherEvent(const std::optional<ZQJSBridgeUser>& user);
    void handleAddStudentEvent(const std::optional<ZQJSBridgeUser>& user);
    // Device lists and selections, answered as every page's are.
    void handleListEvent(const ZQJSDeviceListEvent& event);
    qint32 handleSelectDeviceEvent(const ZQJSSelectDeviceEvent& event);
    // Calls the completion before returning; an empty list without an adapter.
    void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion);

    // The drags of the video views (ZQVideoRenderViewDelegate).
    void videoViewTouchesBeganPoint(ZQVideoView* view, const QPointF& point) override;
    void videoViewTouchesMovePoint(ZQVideoView* view, const QPointF& point) override;
    void videoViewTouchesEndPoint(ZQVideoView* view, const QPointF& point) override;
    void sendMoveCameraEvent(ZQVideoView* view, qint64 moveAction);
    void sendCameraEvent(const QRectF& rect, quint64 uid, qint64 moveAction);
    void sendUserLiveKitOnlineToWeb();

    // The adapter's events.
    void onHanleLiveKitEvent(const ZQLiveKitEvent& event);

    // A user id a page may name: not 0 (no user, or not a number) and not the
    // wrapped value of a negative number.
    static bool isUserId(quint64 uid);

private:
    void hand(const ZQJSBridgeEventPtr& event);
    void handOn(const QVariant& object);
    void onUserOffline(quint64 uid);
    void playMixAudio(const class ZQJSMixAudioEvent& event);
    void playMultiAudio(const class ZQJSMultiAudioEvent& event);
    QString audioSource(const QString& src);
    bool ignoresRemotePlay(bool isRemotePlay) const;

    ZQWebRoomServices m_services;
    ZQWebRoomOptions m_options;
    EventCallBack m_eventCallBack;
    QList<std::shared_ptr<ZQBaseLiveNode>> m_liveNodes;
    qint64 m_myselfRole = 0;
    QString m_channelId;
    QPointer<QWidget> m_containerView;
    quint64 m_myselfId = 0;
    double m_lastMoveTime = 0;
    std::shared_ptr<ZQBaseLiveKit> m_zqLiveKit;
    QString m_roomId;
    // The tile being dragged, on a teacher's client only: its last reported
    // frame and its user, both absent between drags.
    struct DragRecord {
        std::optional<QRectF> frame;
        std::optional<quint64> uid;
    };
    std::optional<DragRecord> m_offlineUserFrameDict;
    qint64 m_zqLiveSDKType = 1;
    bool m_canMove = false;
    ZQRejoinSchedule m_rejoins{m_services.timers, this};
};
