/*
 * Links the endpoint choice to the classroom page. A manager report becomes a result, the notice
 * decides whether it yields an event, and the event is sent at once or held until
 * userEnterFinished(). The room ID must be set before ready(), which starts the choice with it.
 * Callbacks given to the manager and the window hold this object weakly, so a call made after its
 * destruction does nothing.
 */
#include "ZQEPBusiness.h"

#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"
#include "web/events/classroom/room/ZQJSForceEixtRoomEvent.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"

ZQEPBusiness::ZQEPBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQChooseEpManager& manager,
                           ZQQosSink& qos, QObject* parent)
    : ZQBaseBusiness(std::move(jsCenter), parent)
    , m_manager(manager)
    , m_qos(qos) {}

void ZQEPBusiness::routeJSEvents(ZQJSEventCenter& center) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQJSEventRoutes(center, *this).on<ZQJSForceEixtRoomEvent>(&ZQEPBusiness::handleZQJSForceEixtRoomEvent);
}

void ZQEPBusiness::ready() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQBaseBusiness::ready();
    startChooseEpBy(m_roomID);
}

ZQChooseEpManager::Handler ZQEPBusiness::chooseEpHandler() {
    // The manager outlives the business; its reports then reach no one.
    QPointer<ZQEPBusiness> weak(this);
    return [weak](ZQChooseEpManager* manager) {
        if (weak)
            weak->onChooseEpHandler(manager);
    };
}

void ZQEPBusiness::startChooseEpBy(const QString& roomId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Reopened before the start, so that a failure reported during the call is not held back
    // because of the previous choice.
    m_epNotice.reopen();
    m_manager.startWithRoomId(roomId, chooseEpHandler());
}

void ZQEPBusiness::onChooseEpHandler(ZQChooseEpManager* manager) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (manager)
        onChooseEpResult(Result::of(*manager));
}

void ZQEPBusiness::onChooseEpResult(const Result& result) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const std::shared_ptr<ZQJSNativeDispatcherResultEvent> event = m_epNotice.eventFor(result);
    if (!event)
        return;
    // Without a delegate the page counts as not entered, and the event is held, replacing any
    // earlier one.
    const ZQEpRoomDelegate* room = delegate();
    if (room && room->isEnterRoomSuccess())
        notifyWeb(event);
    else
        m_nativeDispatcherEvent = event;
}

void ZQEPBusiness::notifyWeb(const std::shared_ptr<ZQJSNativeDispatcherResultEvent>& event) {
    // Recorded even when there is no event center to send through.
    m_qos.recordClassEvent(QStringLiteral("NOTIFY_WEB_EPPOINT"), {});
    if (jsCenter())
        jsCenter()->sendJSEvent(event);
}

void ZQEPBusiness::userEnterFinished() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_nativeDispatcherEvent)
        return;
    // Emptied before sending, so a second call, even one made during the send, does not deliver
    // the event twice.
    notifyWeb(std::exchange(m_nativeDispatcherEvent, nullptr));
}

void ZQEPBusiness::rechooseEP() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_epNotice.reopen();
    m_manager.reStartHandler(chooseEpHandler());
    m_qos.recordEvent(
        ZQNTQosEvent::initForReStartChooseEpWithType(m_qos.context(), QStringLiteral("PING_PC_RESELECT")));
}

void ZQEPBusiness::handleZQJSForceEixtRoomEvent(const std::shared_ptr<ZQJSForceEixtRoomEvent>& exit) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!exit || !exit->exitRoom)
        return;
    // With an alert, leaving waits until the user has ended it; otherwise it happens at once.
    if (exit->alert) {
        showClassTypeAlert();
        return;
    }
    if (m_backHomeBlock)
        m_backHomeBlock();
}

void ZQEPBusiness::showClassTypeAlert() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQEpRoomController* window = controller();
    if (!window)
        return;
    QPointer<ZQEPBusiness> weak(this);
    // The block is looked up when the alert ends, so one set while the alert is up is the one that
    // runs.
    window->showClassTypeAlert([weak] {
        if (weak && weak->m_backHomeBlock)
            weak->m_backHomeBlock();
    });
}
