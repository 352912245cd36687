// The page's media and tile events, the teacher's drags and the adapter's
// events of the web-room facade.
#include "ZQWebRoomFacade.h"

#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "classroom/context/ZQClassroomContext.h"
#include "media/devices/ZQLiveKitDeviceEvents.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/nodes/ZQBaseLiveNode.h"
#include "media/sdk/ZQLiveSDKError.h"
#include "media/sdk/ZQLiveSDKMicrophoneError.h"
#include "media/video/ZQVideoView.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/classroom/audio/ZQJSAudioPlayEvent.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMultiAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/audio/ZQJSSetVoumeEvent.h"
#include "web/events/classroom/media/ZQJSCameraErrorEvent.h"
#include "web/events/classroom/media/ZQJSDeviceErrorEvent.h"
#include "web/events/classroom/media/ZQJSMicrophoneErrorEvent.h"
#include "web/events/classroom/media/ZQJSSystemQuality.h"
#include "web/events/classroom/media/ZQLiveKitOnlineEvent.h"
#include "web/events/classroom/media/ZQLiveKitStatusEvent.h"
#include "web/events/classroom/media/ZQMuteChangeEvent.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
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
#include "web/events/devices/selection/ZQJSDeviceListEvent.h"
#include "web/events/devices/selection/ZQJSSelectDeviceEvent.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLoggingCategory>
#include <cmath>

// Translates between a classroom's web page and its media adapter. Page events enter through
// handleRoomEvent and become calls on the matching live nodes or on the adapter; adapter events
// enter through onHanleLiveKitEvent and become node updates or page events. What goes back to the
// page passes through handOn. The drag handlers add a third source: begin, move and end each send
// a camera message, with m_lastMoveTime pacing the moves and m_offlineUserFrameDict keeping the
// last sent frame in case the dragged user leaves. These paths share the nodes in m_liveNodes, and
// the handlers for events and drags assert the main thread.
Q_DECLARE_LOGGING_CATEGORY(lcWebRoom)

namespace {

// One counter for the whole process: every tenth volume report of any room
// reaches its page.
int& pageVolumeReports() {
    // A plain int without a lock is enough because the AudioVolume case that counts with it runs
    // behind the main-thread assertion of onHanleLiveKitEvent.
    static int count = 0;
    return count;
}

// A user id the adapter hands over, or none when the payload holds none.
template <class T> T* made(ZQJSBridgeEventPtr& holder) {
    // Builds an event of type T with its key already set, stores it in the holder as the base
    // pointer that hand() takes, and returns the typed pointer so the caller can fill in the
    // fields. The holder is the owner: the returned pointer is valid only as long as the holder,
    // or a copy of it, keeps the event alive.
    auto event = std::make_shared<T>();
    event->eventName = T::eventKey();
    // Taken before the move, because the local shared pointer is empty afterwards.
    T* raw = event.get();
    holder = std::move(event);
    return raw;
}

} // namespace

// ---- what the page gets

void ZQWebRoomFacade::hand(const ZQJSBridgeEventPtr& event) {
    // The variant holds the shared base pointer, not the concrete event, so the callback has to
    // unpack a ZQJSBridgeEventPtr and find the type from there.
    handOn(QVariant::fromValue(event));
}

void ZQWebRoomFacade::handOn(const QVariant& object) {
    // Without a callback the object is dropped, not queued; a page that attaches later does not
    // get it.
    if (m_eventCallBack)
        m_eventCallBack(object);
}

void ZQWebRoomFacade::sendUserLiveKitOnlineToWeb() {
    // Sends the complete map each time rather than the one user that changed, so the page can
    // replace what it knew. Only a teacher's client reports it.
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_services.nodes.user.isTeacher())
        return;
    QJsonObject online;
    for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes)) {
        // The support staff's own node stands for nobody in the channel.
        if (node->isFireman() || node->uid() == 0)
            continue;
        // JSON keys are text, so the id is written in decimal: nodes 1001 (joined) and 1002 (not
        // joined) give {"1001": true, "1002": false}. Should two nodes carry the same id, the
        // later one in the list wins.
        online.insert(QString::number(node->uid()), node->isJoined());
    }
    ZQJSBridgeEventPtr event;
    made<ZQLiveKitOnlineEvent>(event)->onlineData = online;
    // Sent even when no node qualified; the page then gets an empty object, which says that nobody
    // is in the channel.
    hand(event);
}

// ---- the page's events

void ZQWebRoomFacade::handleRoomEvent(const ZQJSBridgeEventPtr& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!event)
        return;
    // The chain tries one concrete type after another and the first match takes the event. A new
    // event type that derives from one tested here must be tested before its base, or its own
    // branch is never reached. Lists the page left out count as empty, and entries whose user has
    // no node are passed over.
    if (const auto status = std::dynamic_pointer_cast<ZQJSUserStatusEvent>(event)) {
        for (const ZQJSBridgeUserStatus& entry :
             status->userStatusList.value_or(QList<ZQJSBridgeUserStatus>())) {
            if (const auto node = liveNodeOfUid(entry.uid))
                node->updateUserStatus(entry);
        }
    } else if (const auto camera = std::dynamic_pointer_cast<ZQJSCameraEvent>(event)) {
        for (const ZQJSBridgeDeviceStatus& entry :
             camera->cameraStatusList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
            if (const auto node = liveNodeOfUid(entry.uid))
                node->updateCameraStatus(entry);
        }
    } else if (const auto microphone = std::dynamic_pointer_cast<ZQJSMicrophoneEvent>(event)) {
        for (const ZQJSBridgeDeviceStatus& entry :
             microphone->microphoneList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
            if (const auto node = liveNodeOfUid(entry.uid))
                node->updateMicrophoneStatus(entry);
        }
    } else if (const auto move = std::dynamic_pointer_cast<ZQJSMoveCameraEvent>(event)) {
        // The frame from the page is applied to the tile directly; no camera message is sent back
        // for it.
        if (const auto node = liveNodeOfUid(move->uid))
            node->setVideoFrame(QRectF(move->x, move->y, move->width, move->height));
    } else if (const auto online = std::dynamic_pointer_cast<ZQOnlineUserEvent>(event)) {
        for (const ZQJSBridgeOnlineUser& entry :
             online->onlineUserList.value_or(QList<ZQJSBridgeOnlineUser>())) {
            if (const auto node = liveNodeOfUid(entry.uid))
                node->updateOnlineStatus(entry);
            // Runs whether or not a node was found, since the drag record is matched by user id
            // and not by node. If this user's tile is being dragged, the drag is closed for the
            // page.
            if (!entry.online)
                onUserOffline(entry.uid);
        }
    } else if (const auto resize = std::dynamic_pointer_cast<ZQJSResizeEvent>(event)) {
        for (const ZQJSBridgeUser& user : resize->users.value_or(QList<ZQJSBridgeUser>())) {
            if (const auto node = liveNodeOfUid(user.uid))
                node->resetVideoFrame();
        }
    } else if (const auto reset = std::dynamic_pointer_cast<ZQJSResetCameraEvent>(event)) {
        // The two conditions are independent: an event may reset one user's tile, every tile, or
        // both. The check for a positive id also guards the cast, since a negative number would
        // turn into a huge unsigned id.
        if (reset->uid > 0) {
            if (const auto node = liveNodeOfUid(quint64(reset->uid)))
                node->resetVideoFrame();
        }
        if (reset->all) {
            for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes))
                node->resetVideoFrame();
        }
    } else if (std::dynamic_pointer_cast<ZQJSAudioPlayEvent>(event)) {
        // The page plays it itself.
    } else if (const auto mix = std::dynamic_pointer_cast<ZQJSMixAudioEvent>(event)) {
        playMixAudio(*mix);
    } else if (const auto multi = std::dynamic_pointer_cast<ZQJSMultiAudioEvent>(event)) {
        playMultiAudio(*multi);
    } else if (const auto volume = std::dynamic_pointer_cast<ZQJSSetVoumeEvent>(event)) {
        // Volume changes apply only to a student's own client and only when the event names that
        // student; events for other users are ignored without a log line.
        if (m_myselfRole == Student && volume->uid == m_myselfId && m_zqLiveKit)
            m_zqLiveKit->changeVolumeLevel(qint64(volume->volume));
    } else if (const auto mute = std::dynamic_pointer_cast<ZQJSMuteRemoteAudioEvent>(event)) {
        for (const ZQMuteRemoteModel& entry : mute->muteRemoteList.value_or(QList<ZQMuteRemoteModel>())) {
            // The id arrives as text. Surrounding blanks are accepted, but text that is not a
            // number, or a number isUserId rejects, is logged and skipped while the rest of the
            // list is still handled.
            bool ok = false;
            const quint64 uid = entry.uid.trimmed().toULongLong(&ok);
            if (!ok || !isUserId(uid)) {
                qCWarning(lcWebRoom) << "room" << m_roomId << "mutes no user for the id" << entry.uid;
                continue;
            }
            muteAudioStream(uid, entry.muted());
            // Recorded only for entries that passed the id check, with the id and mute value as
            // the page sent them, not in their parsed form.
            recordQosEventForInst(
                QStringLiteral("AGORA_AUDIO_MUTE_REMOTE"),
                {{QStringLiteral("extra"), QJsonObject{{QStringLiteral("userid"), entry.uid},
                                                       {QStringLiteral("msg"), entry.mute()}}}});
        }
    } else if (const auto list = std::dynamic_pointer_cast<ZQJSDeviceListEvent>(event)) {
        handleListEvent(*list);
    } else if (const auto select = std::dynamic_pointer_cast<ZQJSSelectDeviceEvent>(event)) {
        handleSelectDeviceEvent(*select);
    } else if (const auto teacher = std::dynamic_pointer_cast<ZQChangeTeacherEvent>(event)) {
        handleChangeTeacherEvent(teacher->user);
    } else if (const auto student = std::dynamic_pointer_cast<ZQAddStudentEvent>(event)) {
        handleAddStudentEvent(student->user);
    } else if (const auto moveStatus = std::dynamic_pointer_cast<ZQCameraMoveStatusEvent>(event)) {
        // Stored for every role, but existing tiles are refreshed only on a teacher's client.
        m_canMove = moveStatus->type;
        if (myIsTeacher()) {
            for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes))
                node->refreshVideoViewMoveStatus(m_canMove);
        }
    } else {
        qCInfo(lcWebRoom) << "room" << m_roomId << "takes no page event" << event->classEventKey();
    }
}

void ZQWebRoomFacade::handleEquipmentLimitEvent(const ZQJSBridgeEventPtr& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The cast yields null both for a null event and for an event of another type, so this one
    // test covers both.
    const auto limit = std::dynamic_pointer_cast<ZQJSEquipmentLimitEvent>(event);
    if (!limit)
        return;
    // Every node gets the whole event; picking out what concerns its own user is left to the node.
    for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes))
        node->updateLimitStatus(*limit);
}

void ZQWebRoomFacade::enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!completion)
        return;
    // The completion is called on this path too, so a caller waiting for a device list gets an
    // empty one instead of no answer.
    if (!m_zqLiveKit) {
        completion({});
        return;
    }
    bool answered = false;
    // The callback borrows the local flag and the completion by reference, so it is valid only
    // during this call. An adapter must not keep it and answer later.
    m_zqLiveKit->enumerateDevices(type, [&](std::optional<QList<ZQDeviceItem>> devices) {
        answered = true;
        completion(devices.value_or(QList<ZQDeviceItem>()));
    });
    // Every adapter answers before it returns; one that does not leaves the page an empty list.
    if (!answered)
        completion({});
}

void ZQWebRoomFacade::handleListEvent(const ZQJSDeviceListEvent& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The adapter pointer may be null here and is passed on as it is; the answer to the page is
    // left to ZQLiveKitDeviceEvents.
    ZQLiveKitDeviceEvents::answerDeviceList(event, m_zqLiveKit.get());
}

qint32 ZQWebRoomFacade::handleSelectDeviceEvent(const ZQJSSelectDeviceEvent& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The result is for direct callers; handleRoomEvent discards it.
    return ZQLiveKitDeviceEvents::selectDevice(event, m_zqLiveKit.get());
}

// ---- courseware audio

bool ZQWebRoomFacade::ignoresRemotePlay(bool isRemotePlay) const {
    // A student's client never sends courseware audio into the room.
    return isRemotePlay && m_services.nodes.user.isStudent();
}

QString ZQWebRoomFacade::audioSource(const QString& src) {
    // Resolves the page's source through the switch and the classroom's audio file manager, so
    // mixes and effects choose their playable source in the same way.
    return m_services.audioPlaySwitch.playableAudio(src, m_services.classroom.audioFileManager());
}

void ZQWebRoomFacade::playMixAudio(const ZQJSMixAudioEvent& event) {
    // The role check covers pause and stop as well as play: a student's client ignores every
    // action of an event marked for remote play.
    if (ignoresRemotePlay(event.isRemotePlay) || !m_zqLiveKit)
        return;
    if (event.action == QLatin1String("play")) {
        // The page gives seconds and the adapter takes whole milliseconds: 12.5 becomes 12500. A
        // negative, infinite or NaN time starts at 0; without the finite check, converting such a
        // value to an integer would be undefined.
        const double seconds = std::isfinite(event.time) && event.time > 0 ? double(event.time) : 0.0;
        const qint64 position = qint64(seconds * 1000);
        // The flag is inverted for mixing, while playEffect below takes isRemotePlay unchanged.
        // Swapping one form for the other would reverse who hears the audio.
        m_zqLiveKit->audioPlayMixing(audioSource(event.src), !event.isRemotePlay, position);
    } else if (event.action == QLatin1String("pause")) {
        m_zqLiveKit->pasueMix();
    } else if (event.action == QLatin1String("stop")) {
        m_zqLiveKit->stopMix();
    } else {
        qCInfo(lcWebRoom) << "room" << m_roomId << "ignores the mix action" << event.action;
    }
}

void ZQWebRoomFacade::playMultiAudio(const ZQJSMultiAudioEvent& event) {
    if (ignoresRemotePlay(event.isRemotePlay) || !m_zqLiveKit)
        return;
    if (event.action == QLatin1String("play")) {
        m_zqLiveKit->playEffect(event.audio_id, audioSource(event.src), event.loop, event.isRemotePlay);
    } else if (event.action == QLatin1String("stop")) {
        // An id of 0 on stop means all effects, so an effect started with id 0 cannot be stopped
        // alone.
        if (event.audio_id != 0)
            m_zqLiveKit->stopEffect(event.audio_id);
        else
            m_zqLiveKit->stopAllEffects();
    } else {
        qCInfo(lcWebRoom) << "room" << m_roomId << "ignores the effect action" << event.action;
    }
}

// ---- the teacher's drags

void ZQWebRoomFacade::videoViewTouchesBeganPoint(ZQVideoView* view, const QPointF& point) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    if (!view)
        return;
    // The clock counts milliseconds and the drag code works in seconds. Setting the time here
    // makes the first move message wait a full interval after the begin message.
    m_lastMoveTime = double(m_services.clock()) / 1000.0;
    std::shared_ptr<ZQBaseLiveNode> reference;
    // On a teacher's client the size comes from the first student node, whichever tile is dragged,
    // so dragged tiles share one size. On other clients it comes from the dragged tile's own node.
    if (myIsTeacher()) {
        for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes)) {
            if (node->role() == quint64(Student)) {
                reference = node;
                break;
            }
        }
    } else {
        reference = liveNodeOfUid(view->uid());
    }
    // Without a reference tile the dragged one keeps its size: a tile shrunk
    // to nothing could neither be seen nor grabbed again.
    if (reference) {
        const QRectF origin = reference->originFrame();
        const QRectF current = view->frame();
        // Scaled from the original frame and not the current one, so repeated drags do not shrink
        // the tile further. An original of 200 by 150 gives 140 by 105, placed around the tile's
        // present centre so that it does not jump.
        QRectF resized(0, 0, origin.width() * 0.7, origin.height() * 0.7);
        resized.moveCenter(current.center());
        view->setFrame(resized);
    }
    // Sent after the resize, so the page receives the reduced frame. The action numbers are 0 for
    // begin, 1 for move and 2 for end.
    sendMoveCameraEvent(view, 0);
}

void ZQWebRoomFacade::videoViewTouchesMovePoint(ZQVideoView* view, const QPointF& point) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    if (!view)
        return;
    const double now = double(m_services.clock()) / 1000.0;
    // The interval must be exceeded, not just reached: with 0.5 and a last message at 10.0
    // seconds, a move at 10.5 is skipped and one at 10.6 is sent. Skipped moves leave
    // m_lastMoveTime alone, so steady dragging cannot postpone the next message.
    if (now - m_lastMoveTime <= m_options.dragMessageSeconds)
        return;
    sendMoveCameraEvent(view, 1);
    // Updated only together with a sent message, so the record matches the last moving position
    // the page was told.
    if (m_offlineUserFrameDict) {
        m_offlineUserFrameDict->frame = view->frame();
        m_offlineUserFrameDict->uid = view->uid();
    }
    m_lastMoveTime = now;
}

void ZQWebRoomFacade::videoViewTouchesEndPoint(ZQVideoView* view, const QPointF& point) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    if (!view)
        return;
    // Not paced: the end message goes out however recent the last move was, because it carries the
    // final position.
    sendMoveCameraEvent(view, 2);
    // Reset after the end message, so that a user who goes offline later does not have the
    // finished drag's frame sent again.
    if (m_offlineUserFrameDict)
        *m_offlineUserFrameDict = DragRecord{};
}

void ZQWebRoomFacade::onUserOffline(quint64 uid) {
    // Only the user in the drag record matters. For that user an end message is sent with the last
    // recorded frame, as if the tile had been dropped there.
    if (!m_offlineUserFrameDict || m_offlineUserFrameDict->uid != uid)
        return;
    sendCameraEvent(m_offlineUserFrameDict->frame.value_or(QRectF()), uid, 2);
}

void ZQWebRoomFacade::sendMoveCameraEvent(ZQVideoView* view, qint64 moveAction) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    sendCameraEvent(view->frame(), view->uid(), moveAction);
}

void ZQWebRoomFacade::sendCameraEvent(const QRectF& rect, quint64 uid, qint64 moveAction) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQJSBridgeEventPtr holder;
    ZQJSMoveCameraEvent* event = made<ZQJSMoveCameraEvent>(holder);
    event->setMoveAction(moveAction);
    event->x = rect.x();
    event->y = rect.y();
    event->width = rect.width();
    event->height = rect.height();
    event->uid = uid;
    // The original frame lets the page relate the dragged position to the tile's starting place.
    // Without a node for the id these four fields keep the event's defaults, and the message is
    // still sent.
    if (const auto node = liveNodeOfUid(uid)) {
        const QRectF origin = node->originFrame();
        event->ox = origin.x();
        event->oy = origin.y();
        event->owidth = origin.width();
        event->oheight = origin.height();
    }
    // Wall-clock time in milliseconds since the epoch, separate from m_services.clock, which only
    // paces the drag.
    event->timestamp = double(QDateTime::currentMSecsSinceEpoch());
    event->role = uid == m_myselfId ? Teacher : Student;
    hand(holder);
}

// ---- the adapter's events

void ZQWebRoomFacade::onHanleLiveKitEvent(const ZQLiveKitEvent& liveEvent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QVariant& payload = liveEvent.obj;
    ZQJSBridgeEventPtr event;
    // Cases that break have filled the event and leave it to the hand() call at the end. Cases
    // that return have either sent something themselves or have nothing to send. A new case must
    // keep to this, or a null event goes to the page.
    switch (liveEvent.eventType) {
    case ZQLiveKitEvent::JoinFailed: {
        // A failed join is not reported to the page from here; another attempt is scheduled
        // instead, after 10 seconds by default.
        m_rejoins.schedule(m_options.rejoinDelayMs, [this] { reJoinRoom(); });
        return;
    }
    case ZQLiveKitEvent::UserJoined:
    case ZQLiveKitEvent::UserOffline: {
        const std::optional<quint64> uid = liveEvent.userId();
        if (!uid)
            return;
        // The node is updated before the online map is built, so the map already shows the change.
        // The map is sent even if the user has no node.
        if (const auto node = liveNodeOfUid(*uid)) {
            if (liveEvent.eventType == ZQLiveKitEvent::UserJoined)
                node->onJoined();
            else
                node->onOffline();
        }
        sendUserLiveKitOnlineToWeb();
        return;
    }
    case ZQLiveKitEvent::PageEvent:
        handOn(payload);
        return;
    case ZQLiveKitEvent::EngineError: {
        // A variant that does not hold this error type yields a default-constructed one, so the
        // page still gets an event, with default values.
        const auto error = payload.value<ZQLiveSDKError>();
        ZQJSDeviceErrorEvent* page = made<ZQJSDeviceErrorEvent>(event);
        page->type = error.deviceType;
        page->message = error.message;
        page->code = qint64(error.code);
        break;
    }
    case ZQLiveKitEvent::MicrophoneError: {
        const auto error = payload.value<ZQLiveSDKMicrophoneError>();
        ZQJSMicrophoneErrorEvent* page = made<ZQJSMicrophoneErrorEvent>(event);
        page->message = error.message;
        page->code = error.code;
        // The payload's own user is not consulted: microphone errors, like camera errors below,
        // are reported under the local user's id.
        page->uid = qint64(m_myselfId);
        break;
    }
    case ZQLiveKitEvent::AudioVolume:
        // Reports one to nine end here; the tenth sets the counter back to zero and is passed on
        // unchanged.
        if (++pageVolumeReports() < 10)
            return;
        pageVolumeReports() = 0;
        handOn(payload);
        return;
    case ZQLiveKitEvent::RemoteVideoOff:
    case ZQLiveKitEvent::RemoteVideoOn: {
        const std::optional<quint64> uid = liveEvent.userId();
        if (!uid)
            return;
        if (const auto node = liveNodeOfUid(*uid))
            node->onVideoMuted(liveEvent.eventType == ZQLiveKitEvent::RemoteVideoOff);
        return;
    }
    case ZQLiveKitEvent::SystemQuality: {
        const QJsonObject quality = payload.toJsonObject();
        ZQJSSystemQuality* page = made<ZQJSSystemQuality>(event);
        // Each part is copied only when it has the expected JSON type; otherwise the page event
        // keeps its default for that field.
        if (quality.value(QLatin1String("network")).isObject())
            page->network = quality.value(QLatin1String("network")).toObject();
        if (quality.value(QLatin1String("cpu")).isArray())
            page->cpu = quality.value(QLatin1String("cpu")).toArray();
        if (quality.value(QLatin1String("mem")).isArray())
            page->mem = quality.value(QLatin1String("mem")).toArray();
        // Low video is reported only for a teacher, whatever the capture state says on a student's
        // client.
        page->setIsLowVideo(m_services.nodes.user.isTeacher() && m_services.classroom.captureVideoState());
        page->setIsOldDevice(m_services.classroom.isLowDevice());
        page->setIsWIFI(ZQDeviceInfo::isWifi());
        page->setIsWLAN(ZQDeviceInfo::isWLAN());
        break;
    }
    case ZQLiveKitEvent::RemoteAudioMute: {
        const QJsonObject mute = payload.toJsonObject();
        // The adapter names the id "uid" while the page event reads "userId", so the object is
        // rebuilt with the page's key.
        ZQMuteChangeEvent* page = made<ZQMuteChangeEvent>(event);
        // Read as the page's events are read: an adapter that hands the id as
        // the engine's text of it gives the same number.
        page->fillWithInfo(QJsonObject{{QStringLiteral("userId"), mute.value(QLatin1String("uid"))},
                                       {QStringLiteral("mute"), mute.value(QLatin1String("mute"))}});
        break;
    }
    case ZQLiveKitEvent::CameraError: {
        const QJsonObject error = payload.toJsonObject();
        ZQJSCameraErrorEvent* page = made<ZQJSCameraErrorEvent>(event);
        // A missing or non-numeric code reads as 0 and a missing message as empty text; the event
        // is sent in either case.
        page->code = error.value(QLatin1String("code")).toInteger();
        page->message = error.value(QLatin1String("message")).toString();
        page->uid = qint64(m_myselfId);
        break;
    }
    case ZQLiveKitEvent::ConnectionUp:
    case ZQLiveKitEvent::ConnectionLost:
        made<ZQLiveKitStatusEvent>(event)->isOnline =
            liveEvent.eventType == ZQLiveKitEvent::ConnectionUp ? 1 : 0;
        break;
    default:
        return;
    }
    hand(event);
}
