/*
 * Drives a web classroom page through loading, entry and quitting. The constructor reads the room
 * id and starts the endpoint choice, whose result waits in m_nativeDispatcherEvent until the page
 * asks to enter. handleEnterRoomEvent then sets m_roomFacade, through which page events go in and
 * room events come back. The facade is also handed to the shared classroom context:
 * quitImmediately ends this state's hold on it, while leaveClassroom resets the one kept by the
 * context.
 */
#include "ZQClassRoomState.h"

#include "classroom/context/ZQClassroomContext.h"
#include "classroom/webroom/ZQWebRoomFacade.h"
#include "network/endpoints/choice/ZQChooseEpManager.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/audio/ZQJSAudioPlayEvent.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMultiAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/audio/ZQJSSetVoumeEvent.h"
#include "web/events/classroom/room/ZQClassroomStatusUpdatedEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomSuccessEvent.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
#include "web/events/classroom/room/ZQJSExitRoomEvent.h"
#include "web/events/classroom/room/ZQJSForceEixtRoomEvent.h"
#include "web/events/classroom/room/ZQJSLeaveClassEvent.h"
#include "web/events/classroom/room/ZQJSLoadedEvent.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"
#include "web/events/classroom/room/ZQJSRoomWindowCloseEvent.h"
#include "web/events/classroom/room/ZQJSSendAudiosToClientEvent.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"
#include "web/events/classroom/video/ZQCameraMoveStatusEvent.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMicrophoneEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQJSResizeEvent.h"
#include "web/events/classroom/video/ZQJSUserStatusEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"
#include "web/events/endpoints/ZQJSReChooseEpEvent.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineHistory>

Q_LOGGING_CATEGORY(lcClassRoom, "tandeo.classroom.state")

namespace {

// The name is set here because sendJSEvent sends an event under its eventName, so each event built
// for the page needs one.
template <class T> std::shared_ptr<T> eventOf(const QString& name) {
    auto event = std::make_shared<T>();
    event->eventName = name;
    return event;
}

} // namespace

ZQClassRoomState::ZQClassRoomState(const QString& url, QWebEngineView* webView,
                                   ZQWebViewJavascriptBridge* bridge, const ZQStateContext& context,
                                   ZQClassRoomServices& services, bool isReload, QObject* parent)
    : ZQBaseState(url, webView, bridge, context, parent)
    , m_services(services)
    , m_roomInfo(ZQRoomInfoCollectSchedule::make(context.preClassTest, services.roomInfoTimers))
    , m_isReload(isReload) {
    // The clock counts milliseconds and this field holds seconds; onSetActive subtracts it to get
    // the loading time.
    m_timeOfEnter = double(m_services.room.clock()) / 1000.0;
    const QUrlQuery query{QUrl(url)};
    // Without the item the room id stays empty. Full decoding turns percent escapes back into
    // characters, so "a%2Fb" is kept as "a/b".
    if (query.hasQueryItem(QStringLiteral("classroom_id")))
        m_roomId = query.queryItemValue(QStringLiteral("classroom_id"), QUrl::FullyDecoded);
    m_services.room.classroom.setClassroomId(m_roomId);
    // During construction this call resolves to this class's own override, and since m_roomFacade
    // is still null the record takes the plain classroom path.
    recordQoSEvent(isReload ? QStringLiteral("USER_ACTIVE_REFRESH") : QStringLiteral("USER_OPEN_ROOM"), {});
    startChooseEp();
    // A switch of the SDK type reloads the whole page. The destructor removes this observer.
    context.notifications.addObserver(QLatin1String(ZQNotificationNames::SwitchSdkType), this,
                                      [this](const ZQNotification&) { refreshRoom(); });
}

ZQClassRoomState::~ZQClassRoomState() {
    // Does nothing if onKillActive has already quit the room, since m_roomFacade is null by then.
    // Otherwise the page is still sent its exit event here, while the base class and its bridge
    // pointer exist.
    clear();
    context().notifications.removeObserver(this);
}

// Both registerRoomEvents and unregisterRoomEvents walk this list, so a class added here is
// registered, forwarded to the facade and removed without further changes.
QList<ZQJSEventClass> ZQClassRoomState::eventArr() {
    return {
        ZQJSEventClass::of<ZQJSUserStatusEvent>(),      ZQJSEventClass::of<ZQJSCameraEvent>(),
        ZQJSEventClass::of<ZQJSMicrophoneEvent>(),      ZQJSEventClass::of<ZQJSMoveCameraEvent>(),
        ZQJSEventClass::of<ZQOnlineUserEvent>(),        ZQJSEventClass::of<ZQJSResizeEvent>(),
        ZQJSEventClass::of<ZQJSResetCameraEvent>(),     ZQJSEventClass::of<ZQJSAudioPlayEvent>(),
        ZQJSEventClass::of<ZQJSMixAudioEvent>(),        ZQJSEventClass::of<ZQJSSetVoumeEvent>(),
        ZQJSEventClass::of<ZQJSMicrophoneListEvent>(),  ZQJSEventClass::of<ZQJSCameraListEvent>(),
        ZQJSEventClass::of<ZQJSSelectCameraEvent>(),    ZQJSEventClass::of<ZQJSSelectMicrophoneEvent>(),
        ZQJSEventClass::of<ZQJSMuteRemoteAudioEvent>(), ZQJSEventClass::of<ZQChangeTeacherEvent>(),
        ZQJSEventClass::of<ZQJSPlaybackListEvent>(),    ZQJSEventClass::of<ZQJSSelectPlaybackEvent>(),
        ZQJSEventClass::of<ZQAddStudentEvent>(),        ZQJSEventClass::of<ZQCameraMoveStatusEvent>(),
        ZQJSEventClass::of<ZQJSMultiAudioEvent>(),
    };
}

// ---- activation

void ZQClassRoomState::onWillSetActive() {
    ZQBaseState::onWillSetActive();
    registerRoomEvents();
}

void ZQClassRoomState::registerRoomEvents() {
    // Nothing needs doing when the page reports itself loaded, but the registration gives the
    // event's name a handler on the bridge.
    registerJSEvent<ZQJSLoadedEvent>([](const std::shared_ptr<ZQJSLoadedEvent>&) {});
    registerJSEvent<ZQJSEnterRoomEvent>(
        [this](const std::shared_ptr<ZQJSEnterRoomEvent>& event) { handleEnterRoomEvent(event); });
    registerJSEvent<ZQJSSendAudiosToClientEvent>(
        [this](const std::shared_ptr<ZQJSSendAudiosToClientEvent>& event) {
            // A missing audio list counts as an empty one, and entries without a source are
            // skipped. If no source remains, no download is requested.
            QStringList sources;
            for (const ZQJSBridgeAudioStatus& audio :
                 event->audioList.value_or(QList<ZQJSBridgeAudioStatus>())) {
                if (!audio.src.isEmpty())
                    sources << audio.src;
            }
            if (!sources.isEmpty())
                m_services.room.classroom.downLoadArray(sources);
        });
    // The facade is looked up when a message arrives, not when the handler is registered. Events
    // that come before the room is entered are therefore dropped, and later ones reach whichever
    // facade is current.
    for (const ZQJSEventClass& cls : eventArr()) {
        registerJSEvent(cls, [this](const ZQJSBridgeEventPtr& event) {
            if (m_roomFacade)
                m_roomFacade->handleRoomEvent(event);
        });
    }
    registerJSEvent<ZQClassroomStatusUpdatedEvent>(
        [this](const std::shared_ptr<ZQClassroomStatusUpdatedEvent>& event) {
            if (event->action == QLatin1String("refresh")) {
                // The exit event has to go out before the reload, which discards the page that
                // should receive it.
                sendExitRoomEvent();
                refreshRoom();
            } else if (event->action == QLatin1String("kickoff")) {
                kickoff();
            } else {
                qCInfo(lcClassRoom) << "room" << m_roomId << "ignores the status action" << event->action;
            }
        });
    registerJSEvent<ZQJSReChooseEpEvent>(
        [this](const std::shared_ptr<ZQJSReChooseEpEvent>&) { handleReChooseEpEvent(); });
    registerJSEvent<ZQJSEquipmentLimitEvent>([this](const std::shared_ptr<ZQJSEquipmentLimitEvent>& event) {
        if (m_roomFacade)
            m_roomFacade->handleEquipmentLimitEvent(event);
    });
    registerJSEvent<ZQJSLeaveClassEvent>(
        [this](const std::shared_ptr<ZQJSLeaveClassEvent>&) { leaveClassroom(); });
    registerJSEvent<ZQJSForceEixtRoomEvent>([this](const std::shared_ptr<ZQJSForceEixtRoomEvent>& event) {
        // The alert flag counts only when exitRoom is set. With both set, the alert is shown and
        // leaving waits for its exit callback; with exitRoom alone, the page is left at once.
        if (!event->exitRoom)
            return;
        if (event->alert)
            showClassTypeAlert();
        else
            activeExit();
    });
}

// Mirrors registerRoomEvents: a page event registered there by itself, outside eventArr, needs its
// own line here, or its name stays on the bridge after the state is deactivated.
void ZQClassRoomState::unregisterRoomEvents() {
    unRegisterJSEvent<ZQJSLoadedEvent>();
    unRegisterJSEvent<ZQJSEnterRoomEvent>();
    unRegisterJSEvent<ZQJSSendAudiosToClientEvent>();
    for (const ZQJSEventClass& cls : eventArr())
        unRegisterJSEvent(cls);
    unRegisterJSEvent<ZQClassroomStatusUpdatedEvent>();
    unRegisterJSEvent<ZQJSReChooseEpEvent>();
    unRegisterJSEvent<ZQJSEquipmentLimitEvent>();
    unRegisterJSEvent<ZQJSLeaveClassEvent>();
    // Removed too: a page that is gone cannot be made to leave.
    unRegisterJSEvent<ZQJSForceEixtRoomEvent>();
}

void ZQClassRoomState::onSetActive() {
    ZQBaseState::onSetActive();
    // Entering at clock 1000 and finishing the load at 3500 gives 3.5 - 1.0 = 2.5 seconds, which
    // is recorded as a range of 2500 milliseconds.
    m_loadingDuration = double(m_services.room.clock()) / 1000.0 - m_timeOfEnter;
    recordQoSEvent(QStringLiteral("ENTER_CLASSROOM_LOAD_TIME"),
                   {{QStringLiteral("extra"),
                     QVariantMap{{QStringLiteral("range"), qint64(m_loadingDuration * 1000)}}}});
}

void ZQClassRoomState::onKillActive() {
    ZQBaseState::onKillActive();
    // The page's handlers go first and the room second. quitImmediately can still send its exit
    // event, because sending uses the bridge and not these registrations.
    unregisterRoomEvents();
    quitImmediately();
}

void ZQClassRoomState::webPageBack() {
    ZQBaseState::webPageBack();
    leaveClassroom();
}

void ZQClassRoomState::leaveClassroom() {
    // Resets the facade kept by the classroom context, so a later entry cannot take it over from
    // there. m_roomFacade is left alone and is released in quitImmediately.
    m_services.room.classroom.resetRoomFacade();
}

void ZQClassRoomState::windowCloseAction() {
    // A teacher's view steps back in its history, or stays put when there is nothing to go back
    // to, and the page gets no event. For any other user the page is sent the window-close event
    // and no navigation happens here.
    if (m_services.user.isTeacher()) {
        if (QWebEnginePage* view = page(); view && view->history()->canGoBack())
            view->history()->back();
        return;
    }
    sendJSEvent(eventOf<ZQJSRoomWindowCloseEvent>(ZQJSRoomWindowCloseEvent::eventKey()));
}

void ZQClassRoomState::recordQoSEvent(const QString& subEvent, const QVariantMap& params) {
    const QJsonObject props = QJsonObject::fromVariantMap(params);
    if (m_roomFacade)
        m_roomFacade->recordQosEventForInst(subEvent, props);
    else
        ZQWebRoomFacade::recordQosEventForClass(context().qos, subEvent, props);
}

// ---- entering

void ZQClassRoomState::handleEnterRoomEvent(const std::shared_ptr<ZQJSEnterRoomEvent>& event) {
    ZQClassroomContext& classroom = m_services.room.classroom;
    // The channel and uid are stored first because later steps read them: collectRoomInfo and
    // sendExitRoomEvent both use m_uid. From the moment m_isEnterRoomSuccess is set,
    // onChooseEpResult sends its events directly instead of holding them.
    m_channel = event->channel;
    m_uid = event->uid;
    m_services.user.updateWebLocUid(event->uid);
    m_isEnterRoomSuccess = true;
    classroom.setChannelId(m_channel);

    // The cast gives null both when there is no session to reuse and when the session is not a
    // web-room facade; in either case a new facade is made below.
    std::shared_ptr<ZQWebRoomFacade> facade =
        std::dynamic_pointer_cast<ZQWebRoomFacade>(classroom.tryReusableSession(*event));
    const bool reused = bool(facade);
    if (!reused) {
        QWidget* container = webView() ? webView()->parentWidget() : nullptr;
        facade = std::make_shared<ZQWebRoomFacade>(event->channel, m_roomId, container, m_services.room,
                                                   m_services.roomOptions);
    }
    m_roomFacade = facade;
    // Before the room is entered: entering tells the page who is online.
    QPointer<ZQClassRoomState> self(this);
    // The facade can outlive this state because the classroom context keeps it for a reload, hence
    // the weak pointer. Payloads that are not page events, or hold a null one, are dropped.
    facade->setEventCallBack([self](const QVariant& object) {
        if (!self || !object.canConvert<ZQJSBridgeEventPtr>())
            return;
        if (const ZQJSBridgeEventPtr page = object.value<ZQJSBridgeEventPtr>())
            self->sendJSEvent(page);
    });
    // A reused facade has entered the room already, so it is only made active again; a new one has
    // to go through the entry itself.
    if (reused)
        facade->becomeActiveRoom();
    else
        facade->handleEnterRoomEvent(*event);
    collectRoomInfo();
    // An endpoint result that arrived before the entry is delivered now. The exchange empties the
    // slot, so a second entry does not send the same result again.
    if (const auto held = std::exchange(m_nativeDispatcherEvent, nullptr)) {
        recordQoSEvent(QStringLiteral("NOTIFY_WEB_EPPOINT"), {});
        sendJSEvent(held);
    }
    // Saved under this entry's event so that tryReusableSession can find the facade when the page
    // is reloaded into the same room.
    classroom.saveSessionWithEvent(*event, facade);

    auto success = eventOf<ZQJSEnterRoomSuccessEvent>(ZQJSEnterRoomSuccessEvent::eventKey());
    success->isOldDevice = classroom.isLowDevice();
    success->isMiddleDevice = classroom.isMediumDevice();
    sendJSEvent(success);
}

void ZQClassRoomState::collectRoomInfo() {
    m_roomInfo->roomEntered(m_roomId, QString::number(m_uid));
}

// ---- the endpoint choice

void ZQClassRoomState::startChooseEp() {
    // The notice is reopened before the choice starts, so that even a result reported at once is
    // judged by the reopened notice. The callback holds the state weakly because the choice
    // manager outlives it.
    m_epNotice.reopen();
    QPointer<ZQClassRoomState> self(this);
    m_services.chooseEp.startWithRoomId(m_roomId, [self](ZQChooseEpManager* manager) {
        if (self)
            self->onChooseEpHandler(manager);
    });
}

void ZQClassRoomState::onChooseEpHandler(ZQChooseEpManager* manager) {
    if (manager)
        onChooseEpResult(EpResult::of(*manager));
}

void ZQClassRoomState::onChooseEpResult(const EpResult& result) {
    // The notice decides whether this result is worth telling the page; a null event means there
    // is nothing to send.
    const std::shared_ptr<ZQJSNativeDispatcherResultEvent> event = m_epNotice.eventFor(result);
    if (!event)
        return;
    if (m_isEnterRoomSuccess) {
        recordQoSEvent(QStringLiteral("NOTIFY_WEB_EPPOINT"), {});
        sendJSEvent(event);
    } else {
        // A newer result overwrites the one being held, so on entry the page receives just the
        // latest.
        m_nativeDispatcherEvent = event;
    }
}

void ZQClassRoomState::handleReChooseEpEvent() {
    // Results of the repeated choice take the same path as those of the first, through
    // onChooseEpHandler. The restart itself is recorded separately, straight to the QoS sink.
    m_epNotice.reopen();
    QPointer<ZQClassRoomState> self(this);
    m_services.chooseEp.reStartHandler([self](ZQChooseEpManager* manager) {
        if (self)
            self->onChooseEpHandler(manager);
    });
    context().qos.recordEvent(ZQNTQosEvent::initForReStartChooseEpWithType(
        context().qos.context(), QStringLiteral("PING_PC_RESELECT")));
}

// ---- leaving

void ZQClassRoomState::sendExitRoomEvent() {
    auto exit = eventOf<ZQJSExitRoomEvent>(ZQJSExitRoomEvent::eventKey());
    // The uid comes from the latest entry and is 0 while no entry has been made.
    exit->uid = m_uid;
    sendJSEvent(exit);
}

void ZQClassRoomState::quitImmediately() {
    // Makes quitting repeatable: onKillActive and the destructor both end up here, and the second
    // call finds no facade and returns.
    if (!m_roomFacade)
        return;
    sendExitRoomEvent();
    // The local pointer keeps the facade alive through the calls below, while the emptied member
    // already stops page events from being forwarded to it. The callback is cleared because the
    // facade may live on in the classroom context and must not report to a state that has quit.
    const std::shared_ptr<ZQWebRoomFacade> facade = std::exchange(m_roomFacade, nullptr);
    facade->resignActiveRoom();
    facade->setEventCallBack(nullptr);
    facade->stopMixAndEffect();
    m_services.chooseEp.stop();
    m_services.room.classroom.clearAllDownLoad();
}

void ZQClassRoomState::kickoff() {
    if (!m_roomFacade)
        return;
    m_roomFacade->leaveRoom();
    // The kept room is this one: it is destroyed, and the emptied facade stays
    // with the state until it quits.
    m_services.room.classroom.resetRoomFacade();
}

void ZQClassRoomState::refreshRoom() {
    QWebEngineView* view = webView();
    if (!view)
        return;
    // Any load still in progress is stopped before the page is loaded afresh.
    view->stop();
    view->reload();
}

void ZQClassRoomState::showClassTypeAlert() {
    QPointer<ZQClassRoomState> self(this);
    // Used by both paths below. An alert may be answered after the state has been replaced, so the
    // state is held weakly and a late answer does nothing.
    auto exit = [self] {
        if (self)
            self->activeExit();
    };
    if (!m_services.showClassTypeAlert) {
        qCWarning(lcClassRoom) << "room" << m_roomId << "has no class-type alert: it is left at once";
        exit();
        return;
    }
    // The controller is null if it was not set or has since been destroyed, and is passed on as it
    // is.
    m_services.showClassTypeAlert(m_controller, exit);
}
