#pragma once

#include "ZQEpRoomController.h"
#include "ZQEpRoomDelegate.h"
#include "ZQRoomEpProtocol.h"
#include "network/endpoints/choice/ZQChooseEpManager.h"
#include "network/endpoints/choice/ZQChooseEpNotice.h"
#include "web/events/ZQBaseBusiness.h"

#include <QPointer>
#include <functional>
#include <memory>

class ZQJSForceEixtRoomEvent;
class ZQJSNativeDispatcherResultEvent;
class ZQQosSink;

// The native classroom's endpoint business: starts the endpoint choice for
// the classroom when the window's businesses are made ready, turns its result
// codes into "nativeDispatcherResult" for the page, holds that event until
// the page has entered the room, starts the choice over when the page asks,
// and leaves the classroom when the page forces an exit.
//
// After a start or restart at most one failure reaches the page until the
// next success, and of the results that come before the page has entered
// only the latest is held. Main thread only.
class ZQEPBusiness : public ZQBaseBusiness, public ZQRoomEpProtocol {
    Q_OBJECT
public:
    // What the business reads of the choice at each report.
    using Result = ZQChooseEpNotice::Result;
    using BackHomeBlock = std::function<void()>;

    // The choice is the program's one manager; records go to the sink.
    ZQEPBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQChooseEpManager& manager, ZQQosSink& qos,
                 QObject* parent = nullptr);

    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& roomID) { m_roomID = roomID; }

    // The room business, which must be a QObject too; held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQEpRoomDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    // The window, which must be a QObject too; held weakly.
    template <class Controller> void setController(Controller* controller) {
        m_controllerOwner = controller;
        m_controller = controller;
    }
    ZQEpRoomController* controller() const { return m_controllerOwner ? m_controller : nullptr; }

    BackHomeBlock backHomeBlock() const { return m_backHomeBlock; }
    void setBackHomeBlock(BackHomeBlock block) { m_backHomeBlock = std::move(block); }

    // Whether a failure may still go to the page.
    bool isCanSendToWeb() const { return m_epNotice.isCanSendToWeb(); }
    // The result held until the page has entered the room.
    std::shared_ptr<ZQJSNativeDispatcherResultEvent> nativeDispatcherEvent() const {
        return m_nativeDispatcherEvent;
    }

    // Registers the events, then starts the choice for the room.
    void ready() override;

    void startChooseEpBy(const QString& roomId);
    void onChooseEpHandler(ZQChooseEpManager* manager);
    void onChooseEpResult(const Result& result);

    // ZQRoomEpProtocol
    void userEnterFinished() override;
    void rechooseEP() override;

    void handleZQJSForceEixtRoomEvent(const std::shared_ptr<ZQJSForceEixtRoomEvent>& event);
    // The room-error alert; leaving follows from its completion.
    void showClassTypeAlert();

protected:
    void routeJSEvents(ZQJSEventCenter& center) override;

private:
    ZQChooseEpManager::Handler chooseEpHandler();
    void notifyWeb(const std::shared_ptr<ZQJSNativeDispatcherResultEvent>& event);

    ZQChooseEpManager& m_manager;
    ZQQosSink& m_qos;
    QString m_roomID;
    QPointer<QObject> m_delegateOwner;
    ZQEpRoomDelegate* m_delegate = nullptr;
    QPointer<QObject> m_controllerOwner;
    ZQEpRoomController* m_controller = nullptr;
    BackHomeBlock m_backHomeBlock;
    ZQChooseEpNotice m_epNotice;
    std::shared_ptr<ZQJSNativeDispatcherResultEvent> m_nativeDispatcherEvent;
};
