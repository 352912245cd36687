/*
 * Keeps one tile for each roster participant with a usable id, and passes the media adapter's
 * events on to those tiles and to the page. Entering a room makes the adapter first, because each
 * tile is handed it, and then merges the roster; later rosters are merged against the one kept in
 * m_roomInfo. Live tiles sit in m_liveNodes under the user id as decimal text, while empty seats
 * sit apart in m_nullNodes. Leaving stops the tiles but keeps them and the adapter, and destroying
 * the room drops both.
 */
#include "ZQLiveKitBusiness.h"

#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom-window/services/ZQMVideoModeFactory.h"
#include "classroom/context/ZQClassroomContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/livekit/ZQMAgoraProtocol.h"
#include "media/sdk/ZQLiveSDKError.h"
#include "media/sdk/ZQLiveSDKMicrophoneError.h"
#include "model/ZQUserId.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/media/ZQJSCameraErrorEvent.h"
#include "web/events/classroom/media/ZQJSDeviceErrorEvent.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"
#include "web/events/classroom/media/ZQJSMicrophoneErrorEvent.h"
#include "web/events/classroom/media/ZQJSSystemQuality.h"
#include "web/events/classroom/media/ZQLiveKitOnlineEvent.h"
#include "web/events/classroom/media/ZQLiveKitStatusEvent.h"
#include "web/events/classroom/media/ZQMuteChangeEvent.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLiveBusiness, "tandeo.classroom.live")

namespace {

// One counter for the whole process: every tenth volume report reaches the page.
qint32& volumeReports() {
    static qint32 count = 0;
    return count;
}

// The participants of a roster that can have a tile: a user without a usable
// id would get one under "0", shared with every other such user.
QList<ZQRoomUser> usersWithIds(const ZQRoomInfo& roomInfo, qsizetype* skipped = nullptr) {
    // Works on its own list, so the roster itself keeps the unusable entries. The count of those
    // removed is reported only to a caller that passes a pointer for it.
    QList<ZQRoomUser> users = roomInfo.allUsers();
    const qsizetype removed =
        users.removeIf([](const ZQRoomUser& user) { return !ZQUserId::isUsable(user.userid); });
    if (skipped)
        *skipped = removed;
    return users;
}

// The name comes from the event type's own key, so the callers fill in only the payload.
template <class T> std::shared_ptr<T> makeEvent() {
    auto event = std::make_shared<T>();
    event->eventName = T::eventKey();
    return event;
}

} // namespace

ZQLiveKitBusiness::ZQLiveKitBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter,
                                     ZQLiveKitBusinessServices services, ZQLiveKitBusinessOptions options,
                                     QObject* parent)
    : ZQBaseBusiness(std::move(jsCenter), parent)
    , m_services(std::move(services))
    , m_options(options) {
    if (m_services.speech)
        m_speech = std::make_unique<ZQLiveKitBusinessSpeech>(*this, m_services.user, *m_services.speech);
}

// The observers' callbacks hold a bare pointer to this object, so they must be removed before it
// is gone.
ZQLiveKitBusiness::~ZQLiveKitBusiness() {
    m_services.notifications.removeObserver(this);
    m_services.classroom.clearAllDownLoad();
}

bool ZQLiveKitBusiness::isTeacher() const {
    return m_services.user.isTeacher();
}

// Null both without an adapter and when the adapter does not implement the native protocol, so
// callers need one test for the two cases.
ZQMAgoraProtocol* ZQLiveKitBusiness::nativeLiveKit() const {
    return dynamic_cast<ZQMAgoraProtocol*>(m_zqLiveKit.get());
}

// A null event, or a business without an event center, drops the message silently. The page-event
// case below relies on this when its payload holds no event.
void ZQLiveKitBusiness::send(const ZQJSBridgeEventPtr& event) {
    if (event && jsCenter())
        jsCenter()->sendJSEvent(event);
}

// ---- entering

void ZQLiveKitBusiness::userEnterRoom(const ZQRoomInfo& roomInfo) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQQosSink& qos = m_services.qos;
    qos.recordEvent(ZQQosDeviceEvent::initWithInfo(
        qos.context(), {{QStringLiteral("event"), QStringLiteral("CLASSROOM")},
                        {QStringLiteral("sub_event"), QStringLiteral("ENTER_CLASSROOM")},
                        {QStringLiteral("event_type"), QStringLiteral("CLASSROOM")}}));
    m_services.classroom.setChannelId(roomInfo.channelId);
    // Must come before the roster is merged: each tile is given m_zqLiveKit when it is made, and
    // tiles made earlier would get null. The false below means the people already in the roster on
    // entering are not announced to their tiles as joined.
    startUpLiveKit(roomInfo);
    handleUserChanged(roomInfo, false);
    observeNotifications();
    qos.recordClassEvent(QStringLiteral("USER_ENTER_ROOM_SUCCESS"), {});
    sendUserLiveKitOnlineToWeb();
}

void ZQLiveKitBusiness::startUpLiveKit(const ZQRoomInfo& roomInfo) {
    // An adapter that exists is kept, so entering again does not load a second engine. destroyRoom
    // clears the member, after which a new entry makes a new one.
    if (m_zqLiveKit)
        return;
    const ZQVideoLine line = roomInfo.videoLine.value_or(ZQVideoLine());
    ZQWebRoomMediaLine media;
    media.sdkType = line.selectsTencent() ? ZQBaseLiveKit::Tencent : ZQBaseLiveKit::Agora;
    media.channelId = roomInfo.channelId;
    media.myselfId = roomInfo.userid();
    media.role = qint64(roomInfo.role);
    media.agoraToken = line.agoraToken;
    media.tencentSig = line.tencentSig;
    std::shared_ptr<ZQBaseLiveKit> liveKit = m_services.makeLiveKit ? m_services.makeLiveKit(media) : nullptr;
    // Entering goes on without media: the roster still gets its tiles, which then hold a null
    // adapter, and cpuUsage reports none.
    if (!liveKit) {
        qCWarning(lcLiveBusiness) << "no media adapter for engine type" << media.sdkType;
        return;
    }
    m_zqLiveSDKType = quint64(media.sdkType);
    m_services.classroom.setSdkVersion(liveKit->getVersion());
    m_zqLiveKit = std::move(liveKit);
    if (ZQMAgoraProtocol* native = nativeLiveKit()) {
        if (m_viewDelegateOwner)
            native->setDelegateMath(m_viewDelegateOwner.data(), m_viewDelegate);
    }
    // The adapter is shared and can outlive this object. The guarded pointer turns null when the
    // business is destroyed, and a later event is then ignored.
    QPointer<ZQLiveKitBusiness> self(this);
    m_zqLiveKit->setEventHandler([self](const ZQLiveKitEvent& event) {
        if (self)
            self->onHanleLiveKitEvent(event);
    });
    // Loading comes last, once the member, the view delegate and the event handler are in place,
    // so that an event raised during loading is already handled.
    m_zqLiveKit->loadLiveKit(line.appid, [](qint64) {});
}

void ZQLiveKitBusiness::observeNotifications() {
    // Registers once per object. Without the flag a second entry would add the notification
    // observers again. The quit handler is connected for every role, so it comes before the
    // teacher test.
    if (m_observing)
        return;
    m_observing = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ZQLiveKitBusiness::destroyRoomByTerminal,
                Qt::UniqueConnection);
    if (!isTeacher())
        return;
    m_services.notifications.addObserver(QLatin1String(ZQNotificationNames::StudentMicrophone), this,
                                         [this](const ZQNotification&) { refreshMicosState(); });
    m_services.notifications.addObserver(QLatin1String(ZQNotificationNames::StudentMouse), this,
                                         [this](const ZQNotification&) { refreshMousesState(); });
}

void ZQLiveKitBusiness::onRoomUserChanged(const ZQRoomInfo& roomInfo) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The merge must run first, because the layout and the online report both read the tiles and
    // the roster it leaves behind.
    handleUserChanged(roomInfo, true);
    updateLayoutForBC();
    sendUserLiveKitOnlineToWeb();
}

void ZQLiveKitBusiness::handleUserChanged(const ZQRoomInfo& roomInfo, bool isJoinForAdd) {
    m_services.user.updateWebLocUid(roomInfo.userid());
    // Set before the merge, which passes it to each tile it makes.
    m_isDisguise = roomInfo.isDisguise();
    // m_roomInfo must still hold the previous roster here, since the merge finds the departed
    // users by comparing the two. Stored first, the new roster would be compared with itself and
    // no tile would be removed.
    mergeRoomInfo(roomInfo, isJoinForAdd);
    m_roomInfo = roomInfo;
    if (!roomInfo.teacher())
        return;
    // The teacher's tile gets the full list of usable student ids on every roster change,
    // replacing nothing here when the teacher has no tile.
    if (const ZQMVideoModePtr teacher = liveNode(roomInfo.teacher()->userid)) {
        QStringList students;
        for (const ZQRoomUser& student : roomInfo.students()) {
            if (ZQUserId::isUsable(student.userid))
                students.append(QString::number(student.userid));
        }
        teacher->configureStudents(students);
    }
}

// Works in order: departed users, then present users, then empty seats. If the roster was 1, 2, 3
// and becomes 1, 3, 4 with the entries of 1 and 3 unchanged, the tile of 2 leaves, the tile of 3
// moves from index 2 to 1, and 4 gets a new tile at index 2. Removal goes first so that a
// departing teacher's frame is known when the successor's tile is made.
void ZQLiveKitBusiness::mergeRoomInfo(const ZQRoomInfo& roomInfo, bool isJoinForAdd) {
    qsizetype skipped = 0;
    const QList<ZQRoomUser> users = usersWithIds(roomInfo, &skipped);
    if (skipped > 0)
        qCWarning(lcLiveBusiness) << "the roster names" << skipped
                                  << "participants without a usable id; no tile";
    QRectF teacherFrame;
    bool teacherWasBig = false;
    // On the first entry there is no earlier roster, so nothing is removed and the teacher's frame
    // stays null.
    if (m_roomInfo) {
        for (const ZQRoomUser& old : usersWithIds(*m_roomInfo)) {
            if (users.contains(old))
                continue;
            const ZQMVideoModePtr tile = remveNodeForUserId(QString::number(old.userid));
            if (old.role == Teacher && tile) {
                teacherFrame = tile->videoFrame();
                teacherWasBig = tile->isBigVideoMode();
            }
        }
    }
    for (qint64 index = 0; index < users.size(); ++index) {
        const ZQRoomUser& user = users.at(index);
        // A user who already has a tile keeps it and only takes the new index, so the running
        // video is not torn down by a roster change.
        if (const ZQMVideoModePtr tile = liveNode(user.userid)) {
            tile->adjustFIndex(index);
            continue;
        }
        const ZQMVideoModePtr tile = addNodeForUser(user, index);
        if (isJoinForAdd)
            tile->onJoined();
        // A new teacher takes the place and size of the one who left.
        if (user.role == Teacher && !teacherFrame.isNull()) {
            // The size mode is restored before the frame, so the departed teacher's exact frame is
            // the last one applied.
            if (teacherWasBig)
                tile->resetToBigMode();
            tile->forceSetVideoFrame(teacherFrame);
        }
    }
    if (!roomInfo.needNullNode())
        return;
    // The member is emptied before the old seats leave, and the seats are then built anew, because
    // the number of users may have changed.
    for (const ZQMVideoModePtr& seat : std::exchange(m_nullNodes, {}))
        seat->leaveLiveRoom();
    // Indexes run from the user count up to and including m_sTotalCount. With a total of 6 and 3
    // users the seats are 3, 4, 5 and 6, making 7 places together; with 7 or more users there are
    // none.
    for (qint64 index = users.size(); index < qint64(m_sTotalCount) + 1; ++index) {
        const ZQMVideoModePtr seat = createNullNode(index);
        m_nullNodes.append(seat);
        seat->enterLiveRoom();
    }
}

ZQMVideoModePtr ZQLiveKitBusiness::addNodeForUser(const ZQRoomUser& user, qint64 index) {
    if (user.role == Teacher)
        m_services.classroom.setTeacherId(user.userid);
    const ZQMVideoModePtr tile =
        m_services.tiles.modeWithUser(user, m_zqLiveKit, viewDelegate(), index, m_isDisguise);
    // The tile is in the map before it enters, so an event raised by entering can find it by user
    // id.
    m_liveNodes.insert(QString::number(user.userid), tile);
    tile->enterLiveRoom();
    // Someone may arrive in the middle of a class, so the new tile is told the current state:
    // whether class has started, the last equipment limit if there was one, and the stage
    // prohibition.
    tile->classBegin(hasStartClass());
    if (m_limitEvent)
        tile->updateLimitStatus(m_limitEvent);
    tile->onStage(m_nodeContext.isOnstageProhibit, m_nodeContext.alertMessage);
    return tile;
}

// No user marks the tile as an empty seat. It never enters m_liveNodes, so it is left out of the
// sorted tiles and of the online report.
ZQMVideoModePtr ZQLiveKitBusiness::createNullNode(qint64 index) {
    return m_services.tiles.modeWithUser(std::nullopt, m_zqLiveKit, viewDelegate(), index, m_isDisguise);
}

ZQMVideoModePtr ZQLiveKitBusiness::remveNodeForUserId(const QString& uid) {
    // Taking an unknown id gives null. A tile that is found is returned after leaving, so the
    // merge can still read its frame and size.
    const ZQMVideoModePtr tile = m_liveNodes.take(uid);
    if (tile)
        tile->leaveLiveRoom();
    return tile;
}

QList<ZQMVideoModePtr> ZQLiveKitBusiness::getSortNodes() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QList<ZQMVideoModePtr> nodes;
    if (!m_roomInfo)
        return nodes;
    // The roster decides the order and the map supplies the tiles; users without a tile are
    // skipped. Before the first roster the list is empty.
    for (const ZQRoomUser& user : m_roomInfo->sortUsersReferTeacher()) {
        if (const ZQMVideoModePtr tile = liveNode(user.userid))
            nodes.append(tile);
    }
    return nodes;
}

// ---- layout

void ZQLiveKitBusiness::layoutSubNode() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Every tile and empty seat takes back its own frame first; the active layout, when one is
    // set, is then applied on top to the live tiles.
    for (const ZQMVideoModePtr& tile : std::as_const(m_liveNodes))
        tile->retrieveFrame();
    for (const ZQMVideoModePtr& seat : std::as_const(m_nullNodes))
        seat->retrieveFrame();
    updateLayoutForBC();
}

void ZQLiveKitBusiness::updateLayoutForBC() {
    if (m_acLayoutForBC)
        m_acLayoutForBC->layoutForNodes(getSortNodes(), m_activeRegion);
}

void ZQLiveKitBusiness::doubleClickToRefreshLayoutWithNode(const ZQMVideoModePtr& node) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_services.layouts.doubleClickLayoutForNodes(getSortNodes(), node);
}

void ZQLiveKitBusiness::onAllStudentsOnStage(bool onStage) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_services.layouts.allActiveLayout(getSortNodes(), m_activeRegion, onStage);
}

// ---- what the page learns

void ZQLiveKitBusiness::sendUserLiveKitOnlineToWeb() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!isTeacher())
        return;
    QJsonObject online;
    // Each report carries every live tile's state and not just the change, for example "12": true
    // and "15": false.
    for (auto it = m_liveNodes.cbegin(); it != m_liveNodes.cend(); ++it)
        online.insert(it.key(), it.value()->isLiveKitOnline());
    const auto event = makeEvent<ZQLiveKitOnlineEvent>();
    event->onlineData = online;
    send(event);
}

void ZQLiveKitBusiness::refreshMicosState() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    refreshPermissionState(true);
}

void ZQLiveKitBusiness::refreshMousesState() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    refreshPermissionState(false);
}

void ZQLiveKitBusiness::refreshPermissionState(bool microphones) {
    if (!m_roomInfo)
        return;
    qint64 online = 0;
    qint64 restricted = 0;
    for (const ZQRoomUser& student : m_roomInfo->students()) {
        const ZQMVideoModePtr tile = liveNode(student.userid);
        // Students without a tile or without a signal are left out of both counts, so an absent
        // student cannot keep the result from being "all".
        if (!tile || !tile->isSignalOnline())
            continue;
        ++online;
        if (microphones ? tile->isAudioMuted() : tile->isMouseProhabit())
            ++restricted;
    }
    // With 5 students, 3 online and those 3 muted, this is true; with 2 of the 3 muted it is
    // false. The test for more than zero matters because with nobody online 0 would equal 0 and an
    // empty class would count as fully restricted.
    const bool all = online > 0 && online == restricted;
    if (!m_roomInfo->teacher())
        return;
    const ZQMVideoModePtr teacher = liveNode(m_roomInfo->teacher()->userid);
    if (!teacher)
        return;
    if (microphones)
        teacher->allMicophoneMute(all);
    else
        teacher->allMousesProhabit(all);
}

// ---- the adapter's events

void ZQLiveKitBusiness::onHanleLiveKitEvent(const ZQLiveKitEvent& liveEvent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QVariant& payload = liveEvent.obj;
    switch (liveEvent.eventType) {
    case ZQLiveKitEvent::JoinFailed: {
        // Tries again after the configured delay by having all tiles enter once more. leaveRoom
        // cancels a waiting attempt, so a room that was left is not entered again.
        m_rejoins.schedule(m_options.rejoinDelayMs, [this] { reJoinRoom(); });
        return;
    }
    case ZQLiveKitEvent::UserJoined:
    case ZQLiveKitEvent::UserOffline: {
        const std::optional<quint64> uid = liveEvent.userId();
        if (!uid)
            return;
        if (const ZQMVideoModePtr tile = liveNode(*uid)) {
            if (liveEvent.eventType == ZQLiveKitEvent::UserJoined)
                tile->onJoined();
            else
                tile->onOffline();
        }
        // Runs even when the user has no tile yet; only an event without a user id stops before
        // this.
        updateLayoutForBC();
        sendUserLiveKitOnlineToWeb();
        return;
    }
    case ZQLiveKitEvent::PageEvent:
        send(payload.value<ZQJSBridgeEventPtr>());
        return;
    case ZQLiveKitEvent::EngineError: {
        const auto error = payload.value<ZQLiveSDKError>();
        const auto event = makeEvent<ZQJSDeviceErrorEvent>();
        event->type = error.deviceType;
        event->message = error.message;
        event->code = qint64(error.code);
        send(event);
        return;
    }
    case ZQLiveKitEvent::MicrophoneError: {
        const auto error = payload.value<ZQLiveSDKMicrophoneError>();
        const auto event = makeEvent<ZQJSMicrophoneErrorEvent>();
        event->message = error.message;
        event->code = error.code;
        // The event carries the own user's id from the roster, or 0 when no roster has arrived.
        event->uid = qint64(m_roomInfo ? m_roomInfo->userid() : 0);
        send(event);
        return;
    }
    case ZQLiveKitEvent::AudioVolume: {
        const ZQJSBridgeEventPtr report = payload.value<ZQJSBridgeEventPtr>();
        // Only the page is throttled: reports 1 to 9 skip it, the tenth is sent and sets the count
        // back to 0. The tiles below get their volumes from every report.
        if (++volumeReports() % 10 == 0) {
            volumeReports() = 0;
            send(report);
        }
        const auto volumes = std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(report);
        if (!volumes)
            return;
        for (const ZQJSBridgeAudioIndicator& indicator : volumes->indicators) {
            // The engine names the own user 0.
            const quint64 uid = indicator.uid == 0 ? m_services.user.userId() : indicator.uid;
            if (const ZQMVideoModePtr tile = liveNode(uid))
                tile->updateVolume(indicator.volume);
        }
        return;
    }
    case ZQLiveKitEvent::RemoteVideoOff:
    case ZQLiveKitEvent::RemoteVideoOn: {
        const std::optional<quint64> uid = liveEvent.userId();
        if (!uid)
            return;
        if (const ZQMVideoModePtr tile = liveNode(*uid))
            tile->onVideoMuted(liveEvent.eventType == ZQLiveKitEvent::RemoteVideoOff);
        return;
    }
    case ZQLiveKitEvent::SystemQuality: {
        const QJsonObject quality = payload.toJsonObject();
        const auto event = makeEvent<ZQJSSystemQuality>();
        // Each part is copied only when it has the expected JSON shape; otherwise the event keeps
        // its initial value for it.
        if (quality.value(QLatin1String("network")).isObject())
            event->network = quality.value(QLatin1String("network")).toObject();
        if (quality.value(QLatin1String("cpu")).isArray())
            event->cpu = quality.value(QLatin1String("cpu")).toArray();
        if (quality.value(QLatin1String("mem")).isArray())
            event->mem = quality.value(QLatin1String("mem")).toArray();
        // Low video is reported only for a teacher; for other roles it is false whatever the
        // capture state says.
        event->setIsLowVideo(isTeacher() && m_services.classroom.captureVideoState());
        event->setIsOldDevice(m_services.classroom.isLowDevice());
        event->setIsWIFI(ZQDeviceInfo::isWifi());
        event->setIsWLAN(ZQDeviceInfo::isWLAN());
        send(event);
        return;
    }
    case ZQLiveKitEvent::RemoteAudioMute: {
        const QJsonObject mute = payload.toJsonObject();
        const auto event = makeEvent<ZQMuteChangeEvent>();
        // Read as the page's events are read: an adapter that hands the id as
        // the engine's text of it gives the same number.
        event->fillWithInfo(QJsonObject{{QStringLiteral("userId"), mute.value(QLatin1String("uid"))},
                                        {QStringLiteral("mute"), mute.value(QLatin1String("mute"))}});
        send(event);
        return;
    }
    case ZQLiveKitEvent::CameraError: {
        const QJsonObject error = payload.toJsonObject();
        const auto event = makeEvent<ZQJSCameraErrorEvent>();
        event->code = error.value(QLatin1String("code")).toInteger();
        event->message = error.value(QLatin1String("message")).toString();
        event->uid = qint64(m_roomInfo ? m_roomInfo->userid() : 0);
        send(event);
        return;
    }
    case ZQLiveKitEvent::ConnectionUp:
    case ZQLiveKitEvent::ConnectionLost: {
        const auto event = makeEvent<ZQLiveKitStatusEvent>();
        event->isOnline = liveEvent.eventType == ZQLiveKitEvent::ConnectionUp ? 1 : 0;
        send(event);
        return;
    }
    default:
        return;
    }
}

// ---- rejoining, leaving

void ZQLiveKitBusiness::reJoinRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Walks a copy of the tiles, so a change to m_liveNodes while one enters does not disturb the
    // loop. The tiles and the adapter are reused, not made again.
    const QList<ZQMVideoModePtr> tiles = m_liveNodes.values();
    for (const ZQMVideoModePtr& tile : tiles)
        tile->enterLiveRoom();
}

void ZQLiveKitBusiness::becomeActiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->onBecomeActive();
}

void ZQLiveKitBusiness::resignActiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->onResignActive();
}

void ZQLiveKitBusiness::cancelReJoinRoomReq() {
    m_rejoins.cancelAll();
}

// The tiles and the adapter stay in place afterwards. The record names the engine chosen at
// startup, and without an adapter none is written.
void ZQLiveKitBusiness::leaveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->leaveLiveRoom();
    if (m_zqLiveKit)
        m_zqLiveKit->recordQosAgora(m_zqLiveSDKType == quint64(ZQBaseLiveKit::Agora)
                                        ? QStringLiteral("AGORA_LEAVE_CHANNEL")
                                        : QStringLiteral("TENCENT_LEAVE_CHANNEL"));
    cancelReJoinRoomReq();
}

void ZQLiveKitBusiness::destroyRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Leaving needs both the tiles and the adapter, so it must come before either is dropped.
    leaveRoom();
    m_liveNodes.clear();
    // The member is cleared before the teardown, so a second call finds no adapter and returns
    // early. The local pointer keeps the adapter alive until its destroy call has returned.
    const std::shared_ptr<ZQBaseLiveKit> liveKit = std::exchange(m_zqLiveKit, nullptr);
    if (!liveKit)
        return;
    // Detached first, so that events raised by the teardown no longer reach this object.
    liveKit->setEventHandler(nullptr);
    liveKit->destroyLiveKit([](qint64) {});
}

void ZQLiveKitBusiness::userExit() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    destroyRoom();
}

std::optional<double> ZQLiveKitBusiness::cpuUsage() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_zqLiveKit)
        return std::nullopt;
    return m_zqLiveKit->totalCpuUsage();
}

void ZQLiveKitBusiness::recordQosEventForInst(const QString& subEvent, const QJsonObject& params) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QJsonObject fields = params;
    // Added to a copy of the caller's fields, replacing a "cpu_usage" already there. When the
    // usage is unknown the record goes out without adding one.
    if (const std::optional<double> usage = cpuUsage())
        fields.insert(QStringLiteral("cpu_usage"), *usage);
    m_services.qos.recordClassEvent(subEvent, fields);
}
