/*
 * Handles the page's room-level events and reports the room's opening, periodic state and exit.
 * Page events arrive through the routes and are passed on to the classroom context or to the live,
 * endpoint and alert delegates, each of which may be absent and is checked at every use. Entering
 * stores the channel and uid, and the uid is used again for the exit event. Answers to the page go
 * through send, or through tapAnswer when the user has to tap first. The object's lifetime frames
 * the visit: construction records the opening and starts observing, destruction stops observing
 * and sends the exit.
 */
#include "ZQRoomBusiness.h"

#include "classroom/context/ZQClassroomContext.h"
#include "network/qos/ZQQosSink.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/classroom/room/ZQClassroomStatusUpdatedEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"
#include "web/events/classroom/room/ZQJSEnterRoomSuccessEvent.h"
#include "web/events/classroom/room/ZQJSExitRoomEvent.h"
#include "web/events/classroom/room/ZQJSLeaveClassEvent.h"
#include "web/events/classroom/room/ZQJSSendAudiosToClientEvent.h"
#include "web/events/container/ZQJSBackEvent.h"
#include "web/events/endpoints/ZQJSReChooseEpEvent.h"
#include "web/events/native/notices/ZQMJSClientConfirmEvent.h"
#include "web/events/native/notices/ZQMJSClientTipsEvent.h"
#include "web/events/native/notices/ZQMJSClientToastEvent.h"
#include "web/events/native/notices/ZQMJSShowHelpEvent.h"

#include <QJsonObject>

// The returned pointer decides how long the room lasts: when its last owner lets go, the
// destructor sends the exit event to the page.
std::shared_ptr<ZQRoomBusiness> ZQRoomBusiness::make(std::shared_ptr<ZQJSEventCenter> jsCenter,
                                                     ZQRoomBusinessServices services,
                                                     ZQRoomBusinessOptions options) {
    return std::shared_ptr<ZQRoomBusiness>(
        new ZQRoomBusiness(std::move(jsCenter), std::move(services), options));
}

// The initialisers and the body read m_services, not the services parameter, which has already
// been moved from. m_services must therefore stay declared before m_roomInfo, which is built from
// its members.
ZQRoomBusiness::ZQRoomBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, ZQRoomBusinessServices services,
                               ZQRoomBusinessOptions options)
    : ZQBaseBusiness(std::move(jsCenter))
    , m_services(std::move(services))
    , m_options(options)
    , m_roomInfo(ZQRoomInfoCollectSchedule::make(m_services.preClassTest, m_services.roomInfoTimers,
                                                 options.collectDelayMs)) {
    m_services.qos.recordClassEvent(QStringLiteral("USER_OPEN_ROOM"), {});
    // The observer is keyed by this and its callback holds a plain this, so the registration must
    // not outlast the object; the destructor removes it.
    m_services.notifications.addObserver(QLatin1String(ZQNotificationNames::TraceTime), this,
                                         [this](const ZQNotification&) { recordTraceQos(); });
}

ZQRoomBusiness::~ZQRoomBusiness() {
    // Comes first, so that no trace notification can call into an object being destroyed. The exit
    // event can still be sent afterwards, because members and the base with its event centre live
    // until this body ends.
    m_services.notifications.removeObserver(this);
    sendExitRoomEvent();
}

// A temporary table is enough here, as no other method adds routes to it.
void ZQRoomBusiness::routeJSEvents(ZQJSEventCenter& center) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQJSEventRoutes(center, *this)
        .on<ZQJSEnterRoomEvent>(&ZQRoomBusiness::handleZQJSEnterRoomEvent)
        .on<ZQJSSendAudiosToClientEvent>(&ZQRoomBusiness::handleZQJSSendAudiosToClientEvent)
        .on<ZQClassroomStatusUpdatedEvent>(&ZQRoomBusiness::handleZQClassroomStatusUpdatedEvent)
        .on<ZQJSReChooseEpEvent>(&ZQRoomBusiness::handleZQJSReChooseEpEvent)
        .on<ZQJSLeaveClassEvent>(&ZQRoomBusiness::handleZQJSLeaveClassEvent)
        .on<ZQMJSClientTipsEvent>(&ZQRoomBusiness::handleZQMJSClientTipsEvent)
        .on<ZQMJSClientToastEvent>(&ZQRoomBusiness::handleZQMJSClientToastEvent)
        .on<ZQMJSShowHelpEvent>(&ZQRoomBusiness::handleZQMJSShowHelpEvent)
        .on<ZQMJSClientConfirmEvent>(&ZQRoomBusiness::handleZQMJSClientConfirmEvent)
        .on<ZQJSBackEvent>(&ZQRoomBusiness::handleZQJSBackEvent);
}

// Without an event centre the event is dropped silently, so callers need no check of their own.
void ZQRoomBusiness::send(const ZQJSBridgeEventPtr& event) {
    if (jsCenter())
        jsCenter()->sendJSEvent(event);
}

// Stores the page's channel and uid first, then informs the classroom, the endpoint delegate and
// the collect schedule, and answers the page last, when the native side has taken note of the
// entry.
void ZQRoomBusiness::handleZQJSEnterRoomEvent(const std::shared_ptr<ZQJSEnterRoomEvent>& enter) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!enter)
        return;
    m_channel = enter->channel;
    m_uid = enter->uid;
    m_isEnterRoom = true;
    m_services.classroom.setChannelId(m_channel);
    if (ZQRoomEpProtocol* ep = epDelegate())
        ep->userEnterFinished();
    // Takes the user id from the session as decimal text, not the uid the page has just sent.
    m_roomInfo->roomEntered(m_roomID, QString::number(m_services.user.userId()));

    auto success = std::make_shared<ZQJSEnterRoomSuccessEvent>();
    success->eventName = ZQJSEnterRoomSuccessEvent::eventKey();
    // The device class and the board offsets go along with the answer, so the page gets them
    // without a further request.
    success->isOldDevice = m_services.classroom.isLowDevice();
    success->isMiddleDevice = m_services.classroom.isMediumDevice();
    success->board_top = double(m_boardTop);
    success->board_left = double(m_boardLeft);
    send(success);
}

void ZQRoomBusiness::handleZQJSSendAudiosToClientEvent(
    const std::shared_ptr<ZQJSSendAudiosToClientEvent>& audios) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!audios)
        return;
    QStringList sources;
    // A missing list counts as an empty one. value_or returns the list by value, and the range-for
    // keeps that temporary alive for the whole loop.
    for (const ZQJSBridgeAudioStatus& audio : audios->audioList.value_or(QList<ZQJSBridgeAudioStatus>()))
        sources.append(audio.src);
    // An empty list starts no download call.
    if (!sources.isEmpty())
        m_services.classroom.downLoadArray(sources);
}

void ZQRoomBusiness::handleZQClassroomStatusUpdatedEvent(
    const std::shared_ptr<ZQClassroomStatusUpdatedEvent>& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Only "kickoff" makes the user leave; any other action is ignored here.
    if (!status || status->action != QLatin1String("kickoff"))
        return;
    if (ZQClassRoomLiveDelegate* live = delegate())
        live->leaveRoom();
}

void ZQRoomBusiness::handleZQJSReChooseEpEvent(const std::shared_ptr<ZQJSReChooseEpEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(event)
    if (ZQRoomEpProtocol* ep = epDelegate())
        ep->rechooseEP();
}

void ZQRoomBusiness::handleZQJSLeaveClassEvent(const std::shared_ptr<ZQJSLeaveClassEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(event)
}

void ZQRoomBusiness::handleZQMJSClientTipsEvent(const std::shared_ptr<ZQMJSClientTipsEvent>& tips) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!tips)
        return;
    if (ZQClassRoomAlertDelegate* alert = alertDelegate())
        alert->showTips(tips->text, tips->category());
}

// The block keeps a shared pointer to the event, so the event is still there when the user taps,
// long after the handler has returned. A tap on index 1 answers {"action": "1"}, the index as text
// and not as a number. The event is dereferenced unchecked, so callers rule out null first.
ZQClassRoomAlertDelegate::TapBlock ZQRoomBusiness::tapAnswer(const ZQJSBridgeEventPtr& event) {
    return [event](qint64 index) {
        ZQJSEventAnswer::answer(*event, QJsonObject{{QStringLiteral("action"), QString::number(index)}});
    };
}

void ZQRoomBusiness::handleZQMJSClientToastEvent(const std::shared_ptr<ZQMJSClientToastEvent>& toast) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!toast)
        return;
    if (ZQClassRoomAlertDelegate* alert = alertDelegate())
        alert->showToast(toast->text, toast->duration, toast->text, toast->button, tapAnswer(toast));
}

void ZQRoomBusiness::handleZQMJSShowHelpEvent(const std::shared_ptr<ZQMJSShowHelpEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(event)
    if (ZQClassRoomAlertDelegate* alert = alertDelegate())
        alert->showHelp();
}

void ZQRoomBusiness::handleZQMJSClientConfirmEvent(const std::shared_ptr<ZQMJSClientConfirmEvent>& confirm) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!confirm)
        return;
    // The dialog's outcome comes back later through the tap block; this handler does not wait for
    // it.
    if (ZQClassRoomAlertDelegate* alert = alertDelegate())
        alert->showConfirm(confirm->text, confirm->button, tapAnswer(confirm));
}

void ZQRoomBusiness::handleZQJSBackEvent(const std::shared_ptr<ZQJSBackEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(event)
    if (m_backHomeBlock)
        m_backHomeBlock();
}

// Runs on every TraceTime notification, so the rate of these records is set by whoever posts it.
void ZQRoomBusiness::recordTraceQos() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The source is an optional function. No function and an empty answer both end in the fallback
    // text, so the field is never sent empty.
    QString networkType = m_services.networkType ? m_services.networkType() : QString();
    if (networkType.isEmpty())
        networkType = QStringLiteral("UNKOWN");
    // Stays empty without a live delegate and is then recorded as 0, so a 0 in the records can
    // also mean that there was no reading.
    std::optional<double> cpu;
    if (const ZQClassRoomLiveDelegate* live = delegate())
        cpu = live->cpuUsage();
    // The line number sits inside the nested "extra" object, while network type and CPU load are
    // top-level fields; whoever reads the records depends on that shape.
    m_services.qos.recordClassEvent(QStringLiteral("REALTIME_SYSTEM_TRACE"),
                                    {{QStringLiteral("extra"), QJsonObject{{QStringLiteral("lineNumber"),
                                                                            m_services.route.currentLine()}}},
                                     {QStringLiteral("network_type"), networkType},
                                     {QStringLiteral("cpu_usage"), cpu.value_or(0)}});
}

// Called from the destructor, so it may use only what is still alive there. It does not consult
// m_isEnterRoom: the event goes out even if the page never entered, with whatever m_uid then
// holds.
void ZQRoomBusiness::sendExitRoomEvent() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    auto exit = std::make_shared<ZQJSExitRoomEvent>();
    exit->eventName = ZQJSExitRoomEvent::eventKey();
    exit->uid = m_uid;
    send(exit);
}
