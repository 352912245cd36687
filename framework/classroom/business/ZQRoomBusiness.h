#pragma once

#include "ZQClassRoomLiveDelegate.h"
#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "network/endpoints/business/ZQEpRoomDelegate.h"
#include "network/endpoints/business/ZQRoomEpProtocol.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/preclass/ZQRoomInfoCollectSchedule.h"
#include "web/events/ZQBaseBusiness.h"

#include <QPointer>
#include <functional>
#include <memory>

class ZQClassroomContext;
class ZQClassroomStatusUpdatedEvent;
class ZQJSBackEvent;
class ZQJSEnterRoomEvent;
class ZQJSLeaveClassEvent;
class ZQJSReChooseEpEvent;
class ZQJSSendAudiosToClientEvent;
class ZQMJSClientConfirmEvent;
class ZQMJSClientTipsEvent;
class ZQMJSClientToastEvent;
class ZQMJSShowHelpEvent;
class ZQNotificationCenter;
class ZQQosSink;
class ZQSwitchRoute;
class ZQUserManager;

// What the room business uses. All must outlive it.
struct ZQRoomBusinessServices {
    ZQClassroomContext& classroom;
    const ZQUserManager& user;
    ZQQosSink& qos;
    ZQNotificationCenter& notifications;
    const ZQSwitchRoute& route;
    ZQPreClassTestContext preClassTest; // what the room's collection runs on
    // The machine's network kind; empty when it cannot tell.
    std::function<QString()> networkType;
    // What the collection after entering waits on.
    std::reference_wrapper<ZQTimerSource> roomInfoTimers = ZQTimerSource::system();
};

struct ZQRoomBusinessOptions {
    int collectDelayMs = 10000; // from entering the room to collecting its information
};

// The room-level business of the native classroom window: answers the page's
// entry with the board's offsets and releases the endpoint result held for
// it, collects the room's machine and network facts after entering, records
// the 30 s trace, shows the page's tips, toasts and confirmations through the
// window and answers their taps, and tells the page "exitRoom" when released.
//
// The collection after entering belongs to the room's collection schedule,
// not to the business: it runs and reaches the platform even when the window
// has dropped the business by then. Main thread only.
class ZQRoomBusiness : public ZQBaseBusiness, public ZQEpRoomDelegate {
    Q_OBJECT
public:
    using BackHomeBlock = std::function<void()>;

    // Records the opening of the room and observes the trace tick.
    static std::shared_ptr<ZQRoomBusiness> make(std::shared_ptr<ZQJSEventCenter> jsCenter,
                                                ZQRoomBusinessServices services,
                                                ZQRoomBusinessOptions options = {});
    // Stops observing and sends "exitRoom".
    ~ZQRoomBusiness() override;

    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& roomID) { m_roomID = roomID; }
    qint64 boardTop() const { return m_boardTop; }
    void setBoardTop(qint64 top) { m_boardTop = top; }
    qint64 boardLeft() const { return m_boardLeft; }
    void setBoardLeft(qint64 left) { m_boardLeft = left; }
    quint64 uid() const { return m_uid; }
    QString channel() const { return m_channel; }
    void setBackHomeBlock(BackHomeBlock block) { m_backHomeBlock = std::move(block); }

    // The delegates, each a QObject too; held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQClassRoomLiveDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }
    template <class Delegate> void setEpDelegate(Delegate* delegate) {
        m_epDelegateOwner = delegate;
        m_epDelegate = delegate;
    }
    ZQRoomEpProtocol* epDelegate() const { return m_epDelegateOwner ? m_epDelegate : nullptr; }
    template <class Delegate> void setAlertDelegate(Delegate* delegate) {
        m_alertDelegateOwner = delegate;
        m_alertDelegate = delegate;
    }
    ZQClassRoomAlertDelegate* alertDelegate() const {
        return m_alertDelegateOwner ? m_alertDelegate : nullptr;
    }

    // ZQEpRoomDelegate
    bool isEnterRoomSuccess() const override { return m_isEnterRoom; }

    // The room's collections: one due after each entry.
    const std::shared_ptr<ZQRoomInfoCollectSchedule>& roomInfoSchedule() const { return m_roomInfo; }
    void sendExitRoomEvent();
    void recordTraceQos();

    // The page's events.
    void handleZQJSEnterRoomEvent(const std::shared_ptr<ZQJSEnterRoomEvent>& event);
    void handleZQJSSendAudiosToClientEvent(const std::shared_ptr<ZQJSSendAudiosToClientEvent>& event);
    void handleZQClassroomStatusUpdatedEvent(const std::shared_ptr<ZQClassroomStatusUpdatedEvent>& event);
    void handleZQJSReChooseEpEvent(const std::shared_ptr<ZQJSReChooseEpEvent>& event);
    void handleZQJSLeaveClassEvent(const std::shared_ptr<ZQJSLeaveClassEvent>& event);
    void handleZQMJSClientTipsEvent(const std::shared_ptr<ZQMJSClientTipsEvent>& event);
    void handleZQMJSClientToastEvent(const std::shared_ptr<ZQMJSClientToastEvent>& event);
    void handleZQMJSShowHelpEvent(const std::shared_ptr<ZQMJSShowHelpEvent>& event);
    void handleZQMJSClientConfirmEvent(const std::shared_ptr<ZQMJSClientConfirmEvent>& event);
    void handleZQJSBackEvent(const std::shared_ptr<ZQJSBackEvent>& event);

protected:
    void routeJSEvents(ZQJSEventCenter& center) override;

private:
    ZQRoomBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQRoomBusinessServices services,
                   ZQRoomBusinessOptions options);
    void send(const ZQJSBridgeEventPtr& event);
    static ZQClassRoomAlertDelegate::TapBlock tapAnswer(const ZQJSBridgeEventPtr& event);

    ZQRoomBusinessServices m_services;
    ZQRoomBusinessOptions m_options;
    QString m_roomID;
    qint64 m_boardTop = 0;
    qint64 m_boardLeft = 0;
    QPointer<QObject> m_delegateOwner;
    ZQClassRoomLiveDelegate* m_delegate = nullptr;
    QPointer<QObject> m_epDelegateOwner;
    ZQRoomEpProtocol* m_epDelegate = nullptr;
    QPointer<QObject> m_alertDelegateOwner;
    ZQClassRoomAlertDelegate* m_alertDelegate = nullptr;
    BackHomeBlock m_backHomeBlock;
    QString m_channel;
    quint64 m_uid = 0;
    bool m_isEnterRoom = false;
    std::shared_ptr<ZQRoomInfoCollectSchedule> m_roomInfo;
};
