/*
 * Runs the participants of one room on a shared media adapter. Entering makes and loads the
 * adapter, the load's completion builds a node and a video view for each usable user, and later
 * page events add, replace or mute nodes until the room is left or destroyed. The adapter also
 * marks the room as entered: a second entry stops when there is one, and users are added only when
 * there is one. User nodes are found by id, so a second node for the same id is refused.
 */
#include "ZQWebRoomFacade.h"

#include "classroom/context/ZQClassroomContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/nodes/ZQFiremanLiveNode.h"
#include "media/nodes/ZQLocalLiveNode.h"
#include "media/nodes/ZQRemoteLiveNode.h"
#include "media/video/ZQVideoView.h"
#include "model/ZQUserId.h"
#include "network/qos/ZQQosContext.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebRoom, "tandeo.classroom.webroom")

ZQWebRoomFacade::ZQWebRoomFacade(const QString& channelId, const QString& roomId, QWidget* containerView,
                                 ZQWebRoomServices services, ZQWebRoomOptions options, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_options(options)
    , m_channelId(channelId)
    , m_containerView(containerView)
    , m_roomId(roomId) {}

ZQWebRoomFacade::~ZQWebRoomFacade() {
    destroyRoom({});
}

bool ZQWebRoomFacade::isUserId(quint64 uid) {
    return ZQUserId::isUsable(uid);
}

std::shared_ptr<ZQBaseLiveNode> ZQWebRoomFacade::liveNodeOfUid(quint64 uid) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const std::shared_ptr<ZQBaseLiveNode>& node : m_liveNodes) {
        if (node->uid() == uid)
            return node;
    }
    return nullptr;
}

// ---- entering

void ZQWebRoomFacade::handleEnterRoomEvent(const ZQJSEnterRoomEvent& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Recorded ahead of the checks below, so a repeated or refused entry is reported as well.
    reportQosOfDeviceByEnterRoom();
    if (m_zqLiveKit)
        return;
    // createLiveNode() tells the local user from the remote ones by this id, so the room cannot be
    // set up without it.
    if (!isUserId(event.uid)) {
        qCWarning(lcWebRoom) << "room" << m_roomId << "not entered: the page gave no usable own user id";
        return;
    }
    // The comparison is exact: a missing line or any other type, even "tencent" in small letters,
    // selects Agora.
    const bool tencent = event.videoLine && event.videoLine->sdkType == QLatin1String("TENCENT");
    m_zqLiveSDKType = tencent ? ZQBaseLiveKit::Tencent : ZQBaseLiveKit::Agora;
    m_myselfId = event.uid;
    m_myselfRole = qint64(event.role);
    if (myIsTeacher())
        m_offlineUserFrameDict = DragRecord{};

    ZQWebRoomMediaLine line;
    line.sdkType = m_zqLiveSDKType;
    line.channelId = m_channelId;
    line.myselfId = m_myselfId;
    line.role = m_myselfRole;
    if (event.videoLine) {
        line.agoraToken = event.videoLine->agoraToken;
        line.tencentSig = event.videoLine->tencentSig;
    }
    // An absent factory is treated like one that returns nothing. The adapter stays null either
    // way, so a later enter event can try again.
    m_zqLiveKit = m_services.makeLiveKit ? m_services.makeLiveKit(line) : nullptr;
    if (!m_zqLiveKit) {
        qCWarning(lcWebRoom) << "room" << m_roomId << "not entered: no media adapter for type"
                             << m_zqLiveSDKType;
        return;
    }
    m_services.classroom.setSdkVersion(m_zqLiveKit->getVersion());

    // The handler is in place before loading starts, so events raised during the load are not
    // missed.
    QPointer<ZQWebRoomFacade> self(this);
    m_zqLiveKit->setEventHandler([self](const ZQLiveKitEvent& liveEvent) {
        if (self)
            self->onHanleLiveKitEvent(liveEvent);
    });
    // The load may complete after the caller's event is gone, so the completion works on its own
    // copy.
    const ZQJSEnterRoomEvent entered = event;
    m_zqLiveKit->loadLiveKit(event.videoLine ? event.videoLine->appid : QString(), [self, entered](qint64) {
        if (self)
            self->onLoadLiveKit(entered);
    });
    // A room can be destroyed and entered again on the same object; the unique connection keeps
    // that from adding a second call at quit.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ZQWebRoomFacade::destroyRoomByTerminal,
                Qt::UniqueConnection);
    // The adapter exists by now, so this record can include its CPU use.
    recordQosEventForInst(QStringLiteral("USER_ENTER_ROOM_SUCCESS"));
    sendUserLiveKitOnlineToWeb();
}

// Starts a new node list from the users named at entry. With ids 5, 7, 7 and 0 it makes nodes for
// 5 and 7 and skips the repeat and the unusable 0. Listed users with the fireman role get no node;
// a fireman node is made only when the client itself has that role.
void ZQWebRoomFacade::onLoadLiveKit(const ZQJSEnterRoomEvent& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QList<std::shared_ptr<ZQBaseLiveNode>> nodes;
    if (qint64(event.role) == Fireman) {
        auto fireman = std::make_shared<ZQFiremanLiveNode>(m_services.nodes);
        fireman->enterLiveRoom();
        nodes.append(fireman);
    }
    // The list is kept while the nodes enter: a node's entry may report at once.
    m_liveNodes = nodes;
    if (!event.users)
        qCWarning(lcWebRoom) << "room" << m_roomId << "entered without a list of users";
    for (const ZQJSBridgeUser& user : event.users.value_or(QList<ZQJSBridgeUser>())) {
        if (qint64(user.role) == Fireman)
            continue;
        if (!isUserId(user.uid)) {
            qCWarning(lcWebRoom) << "room" << m_roomId << "skips a user without a usable id";
            continue;
        }
        // liveNodeOfUid() returns the first match, so a second node with the same id could never
        // be found, muted or replaced.
        if (liveNodeOfUid(user.uid)) {
            qCWarning(lcWebRoom) << "room" << m_roomId << "skips user" << user.uid << "named twice";
            continue;
        }
        std::shared_ptr<ZQBaseLiveNode> node = createLiveNode(user, myIsTeacher());
        m_liveNodes.append(node);
        node->enterLiveRoom();
    }
}

// Only builds the node; the caller must add it to m_liveNodes and then let it enter. Building a
// teacher's node also stores that user as the classroom's teacher, which
// handleChangeTeacherEvent() later uses to find the node to replace.
std::shared_ptr<ZQBaseLiveNode> ZQWebRoomFacade::createLiveNode(const ZQJSBridgeUser& user, bool draggable) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (qint64(user.role) == Teacher)
        m_services.classroom.setTeacherId(user.uid);
    const QRectF frame(user.ox, user.oy, user.owidth, user.oheight);
    auto* view = new ZQVideoView(user.uid, frame, m_zqLiveSDKType, m_containerView);
    view->setIsMoved(draggable);
    view->setZqDelegate(this);
    if (user.uid == m_myselfId)
        return std::make_shared<ZQLocalLiveNode>(m_services.nodes, m_zqLiveKit, view, user);
    return std::make_shared<ZQRemoteLiveNode>(m_services.nodes, m_zqLiveKit, view, user);
}

void ZQWebRoomFacade::addNodeForUser(const ZQJSBridgeUser& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_zqLiveKit)
        return;
    if (!isUserId(user.uid)) {
        qCWarning(lcWebRoom) << "room" << m_roomId << "adds no user without a usable id";
        return;
    }
    if (liveNodeOfUid(user.uid))
        return;
    std::shared_ptr<ZQBaseLiveNode> node = createLiveNode(user, myIsTeacher());
    m_liveNodes.append(node);
    node->enterLiveRoom();
    // Users listed at entry do not get this call from onLoadLiveKit(); it is made here for those
    // who come later.
    node->onJoined();
    if (myIsTeacher())
        node->refreshVideoViewMoveStatus(m_canMove);
}

void ZQWebRoomFacade::handleChangeTeacherEvent(const std::optional<ZQJSBridgeUser>& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A teacher nobody could see must not take the place of the one there.
    if (!user || !isUserId(user->uid)) {
        qCWarning(lcWebRoom) << "room" << m_roomId << "keeps its teacher: the new one has no usable id";
        return;
    }
    // The old teacher must be looked up before the new node is made, since making it can overwrite
    // the stored teacher id. Removing the old node first also matters when the new teacher has the
    // same id: addNodeForUser() would otherwise find the id taken and add nothing.
    if (const std::shared_ptr<ZQBaseLiveNode> teacher = liveNodeOfUid(m_services.classroom.teacherId())) {
        teacher->leaveLiveRoom();
        m_liveNodes.removeOne(teacher);
    }
    addNodeForUser(*user);
}

void ZQWebRoomFacade::handleAddStudentEvent(const std::optional<ZQJSBridgeUser>& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (user)
        addNodeForUser(*user);
}

void ZQWebRoomFacade::muteAudioStream(quint64 uid, bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (const std::shared_ptr<ZQBaseLiveNode> node = liveNodeOfUid(uid))
        node->muteAudio(muted);
}

void ZQWebRoomFacade::becomeActiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes))
        node->onBecomeActive();
}

void ZQWebRoomFacade::resignActiveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const std::shared_ptr<ZQBaseLiveNode>& node : std::as_const(m_liveNodes))
        node->onResignActive();
}

void ZQWebRoomFacade::reJoinRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The loop runs over a copy because a node's entry may report at once and change m_liveNodes;
    // the copy also keeps each node alive until the loop ends.
    const QList<std::shared_ptr<ZQBaseLiveNode>> nodes = m_liveNodes;
    for (const std::shared_ptr<ZQBaseLiveNode>& node : nodes)
        node->enterLiveRoom();
}

void ZQWebRoomFacade::stopMixAndEffect() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_zqLiveKit)
        return;
    m_zqLiveKit->stopMix();
    m_zqLiveKit->stopAllEffects();
}

// ---- leaving

void ZQWebRoomFacade::leaveRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A copy again, so that changes to m_liveNodes while nodes leave do not disturb the loop.
    const QList<std::shared_ptr<ZQBaseLiveNode>> nodes = m_liveNodes;
    for (const std::shared_ptr<ZQBaseLiveNode>& node : nodes)
        node->leaveLiveRoom();
    if (m_zqLiveKit)
        m_zqLiveKit->recordQosAgora(m_zqLiveSDKType == ZQBaseLiveKit::Agora
                                        ? QStringLiteral("AGORA_LEAVE_CHANNEL")
                                        : QStringLiteral("TENCENT_LEAVE_CHANNEL"));
    // Rejoins still waiting are cancelled, so none of them fires after the room has been left.
    cancelReJoinRoomReq();
}

void ZQWebRoomFacade::destroyRoom(std::function<void()> completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_zqLiveKit && m_liveNodes.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    // Leaving comes first because the leave record is made through the adapter, which is taken
    // away below.
    leaveRoom();
    m_liveNodes.clear();
    // The member is emptied before the adapter is ended, so a destroyRoom() call arriving
    // meanwhile finds nothing left and only completes. The local pointer keeps the adapter alive
    // for the calls below.
    const std::shared_ptr<ZQBaseLiveKit> liveKit = std::exchange(m_zqLiveKit, nullptr);
    if (!liveKit) {
        if (completion)
            completion();
        return;
    }
    // With the handler gone, events raised while the adapter shuts down no longer reach this room.
    liveKit->setEventHandler(nullptr);
    liveKit->destroyLiveKit([completion](qint64) {
        if (completion)
            completion();
    });
}

void ZQWebRoomFacade::destroyRoomByTerminal() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    destroyRoom({});
}

void ZQWebRoomFacade::cancelReJoinRoomReq() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_rejoins.cancelAll();
}

// ---- QoS

void ZQWebRoomFacade::recordQosEventForClass(ZQQosSink& qos, const QString& subEvent,
                                             const QJsonObject& props) {
    qos.recordClassEvent(subEvent, props);
}

void ZQWebRoomFacade::recordQosEventForInst(const QString& subEvent, const QJsonObject& props) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QJsonObject fields = props;
    if (m_zqLiveKit) {
        // When the adapter has no figure the field is left out rather than sent as 0; when it has
        // one, it replaces any "cpu_usage" the caller passed.
        if (const std::optional<double> usage = m_zqLiveKit->totalCpuUsage())
            fields.insert(QStringLiteral("cpu_usage"), *usage);
    }
    recordQosEventForClass(m_services.nodes.qos, subEvent, fields);
}

// Needs no adapter, which is why handleEnterRoomEvent() can call it before there is one.
void ZQWebRoomFacade::reportQosOfDeviceByEnterRoom() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQQosSink& qos = m_services.nodes.qos;
    qos.recordEvent(ZQQosDeviceEvent::initWithInfo(
        qos.context(), {{QStringLiteral("event"), QStringLiteral("CLASSROOM")},
                        {QStringLiteral("sub_event"), QStringLiteral("ENTER_CLASSROOM")},
                        {QStringLiteral("event_type"), QStringLiteral("CLASSROOM")}}));
}
