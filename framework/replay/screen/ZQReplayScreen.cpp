#include "ZQReplayScreen.h"

#include "classroom/room/ZQRoomUser.h"
#include "model/ZQParticipantRole.h"
#include "model/ZQUserId.h"
#include "panels/alerts/ZQAlertProtocol.h"
#include "platform/settings/ZQSettings.h"
#include "replay/controls/ZQRPlayerContainerView.h"
#include "replay/views/ZQReplayView.h"
#include "session/ZQUserManager.h"
#include "ui/ZQMButton.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMicrophoneEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/container/ZQAppBaseDataEvent.h"
#include "web/events/container/ZQJSBackEvent.h"
#include "web/events/container/ZQNativeSupportAllEvent.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"
#include "web/events/replay/ZQJSPlayContinuousEvent.h"
#include "web/events/replay/ZQJSRenderVideoEvent.h"
#include "web/events/replay/ZQJSReplayTimeStartEvent.h"
#include "web/events/replay/ZQJSTimeReplayPauseEvent.h"
#include "web/events/replay/ZQRJSEnterRoomEvent.h"
#include "web/events/replay/ZQRJSTimeJumpEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcReplayScreen, "tandeo.replay.screen")

namespace {

constexpr const char* ReplayCookieScriptName = "replay-type-cookie";

QString uidText(quint64 uid) {
    return QString::number(uid);
}

} // namespace

ZQReplayScreen::ZQReplayScreen(const QUrl& rootUrl, ZQReplayScreenServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rootUrl(rootUrl) {
    resize(DefaultWidth, DefaultHeight);
    replayView();
}

ZQReplayScreen::~ZQReplayScreen() {
    // The nodes go first: their players' last reports must find nothing.
    m_teacherNode.reset();
    m_modeOfTeacher = nullptr;
    m_liveNodes.clear();
}

ZQReplayView* ZQReplayScreen::replayView() {
    if (!m_replayView) {
        m_replayView = new ZQReplayView(this, m_services.timers);
        m_replayView->setGeometry(rect());
        connect(m_replayView->btnBack(), &QAbstractButton::clicked, this, &ZQReplayScreen::dismissVC);
        m_replayView->configureControlDelegate(this);
    }
    return m_replayView;
}

void ZQReplayScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loaded)
        viewDidLoad();
}

void ZQReplayScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    replayView()->setGeometry(rect());
}

void ZQReplayScreen::viewDidLoad() {
    if (std::exchange(m_loaded, true))
        return;
    replayView()->showBuffering(true);
    makeWebView();
    registerJSEvents(m_jsCenter);
    if (m_pptWebView)
        m_pptWebView->load(m_rootUrl);
}

bool ZQReplayScreen::acceptsPage(const QUrl& url) const {
    const QString host = url.host().toLower();
    return m_services.settings.isPlatformHost(url) || (!host.isEmpty() && host == m_rootUrl.host().toLower());
}

void ZQReplayScreen::makeWebView() {
    auto* view = new QWebEngineView;
    auto* page =
        new ZQWebPage(m_services.profile ? m_services.profile : QWebEngineProfile::defaultProfile(), view);
    view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    ZQBrowserSetup::applyUserAgent(page->profile());
    ZQBrowserSetup::setUpDeveloperTools(view, page);
    const ZQUserManager& user = m_services.user;
    if (user.isWebLogin()) {
        // The type cookie only, and only for the platform's frames.
        QSet<QString> hosts = m_services.settings.platformHosts();
        for (const char* key : {ZQSettings::LocalFrontEndHost, ZQSettings::LocalCoursewareHost}) {
            const QString host = m_services.settings.value(QLatin1String(key)).trimmed().toLower();
            if (!host.isEmpty())
                hosts.insert(host);
        }
        if (!m_rootUrl.host().isEmpty())
            hosts.insert(m_rootUrl.host().toLower());
        const QString script =
            QStringLiteral("document.cookie='kez-type=%1;path=/;expires=Fri, 09 Mar 2030 04:31:18 GMT';")
                .arg(user.isTeacher() ? QStringLiteral("t") : QStringLiteral("s"));
        ZQBrowserSetup::installCookieScript(page, QLatin1String(ReplayCookieScriptName), script, hosts, true);
    }
    m_pptWebView = view;
    replayView()->configurePPTWebView(view);
    QPointer<ZQReplayScreen> self(this);
    auto* bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        page, [self](const QUrl& shown) { return self && self->acceptsPage(shown); }, view);
    bridge->setWebViewDelegate(this);
    m_jsBridge = bridge;
    m_jsCenter = std::make_shared<ZQJSEventCenter>(bridge);
}

QStringList ZQReplayScreen::eventClassNames() {
    return {"ZQRJSEnterRoomEvent",     "ZQJSBackEvent",           "ZQJSCameraEvent",
            "ZQJSMicrophoneEvent",     "ZQJSMoveCameraEvent",     "ZQOnlineUserEvent",
            "ZQJSResetCameraEvent",    "ZQChangeTeacherEvent",    "ZQMJSClassRoomToClientEvent",
            "ZQJSPlayContinuousEvent", "ZQJSSendCardEvent",       "ZQJSInitCardEvent",
            "ZQJSRenderVideoEvent",    "ZQNativeSupportAllEvent", "ZQAppBaseDataEvent"};
}

void ZQReplayScreen::registerJSEvents(const std::shared_ptr<ZQJSEventCenter>& center) {
    if (!center)
        return;
    m_jsCenter = center;
    QPointer<ZQReplayScreen> self(this);
    auto on = [&center, self]<class Event>(void (ZQReplayScreen::*handler)(const Event&)) {
        center->registerJSEvent<Event>([self, handler](const std::shared_ptr<Event>& event) {
            if (self && event)
                (self.data()->*handler)(*event);
        });
    };
    on(&ZQReplayScreen::handleEnterRoom);
    center->registerJSEvent<ZQJSBackEvent>([self](const std::shared_ptr<ZQJSBackEvent>&) {
        if (self)
            self->dismissVC();
    });
    on(&ZQReplayScreen::handleCamera);
    on(&ZQReplayScreen::handleMicrophone);
    on(&ZQReplayScreen::handleMoveCamera);
    on(&ZQReplayScreen::handleOnlineUsers);
    on(&ZQReplayScreen::handleResetCamera);
    on(&ZQReplayScreen::handleChangeTeacher);
    on(&ZQReplayScreen::handleClassroomToClient);
    on(&ZQReplayScreen::handlePlayContinuous);
    on(&ZQReplayScreen::handleSendCard);
    on(&ZQReplayScreen::handleInitCard);
    on(&ZQReplayScreen::handleRenderVideo);
    center->registerJSEvent<ZQNativeSupportAllEvent>(
        [self](const std::shared_ptr<ZQNativeSupportAllEvent>& event) {
            if (self && self->m_jsCenter && self->m_jsCenter->bridge())
                ZQJSEventAnswer::answer(*event, ZQNativeSupportAllEvent::supportAllEvents(
                                                    self->m_jsCenter->bridge()->eventNames()));
        });
    center->registerJSEvent<ZQAppBaseDataEvent>(
        [&userDefaults = m_services.user.userDefaults()](const std::shared_ptr<ZQAppBaseDataEvent>& event) {
            ZQJSEventAnswer::answer(*event, ZQAppBaseDataEvent::appBaseData(userDefaults));
        });
}

void ZQReplayScreen::setPlayersState(uint state) {
    if (state == m_playersState)
        return;
    m_playersState = state;
    ZQReplayView* view = replayView();
    view->showBuffering(state == Waiting);
    switch (state) {
    case Playing:
        view->changeBtnState(0);
        break;
    case Paused:
    case Finished:
        view->changeBtnState(1);
        break;
    case MasterFailed:
        view->showError();
        view->changeBtnState(1);
        break;
    default:
        break;
    }
}

void ZQReplayScreen::sendEvent(const std::shared_ptr<ZQJSBridgeEvent>& event) {
    event->eventName = event->classEventKey();
    if (m_jsCenter)
        m_jsCenter->sendJSEvent(event);
}

void ZQReplayScreen::sendPlayEventAt(qint64 msec) {
    auto event = std::make_shared<ZQJSReplayTimeStartEvent>();
    event->time = msec;
    sendEvent(event);
}

void ZQReplayScreen::sendPauseEventAt(qint64 msec) {
    auto event = std::make_shared<ZQJSTimeReplayPauseEvent>();
    event->time = msec;
    sendEvent(event);
}

void ZQReplayScreen::sendJumpEventAt(qint64 msec, qint64 durationMsec) {
    m_palyerContinuous = false;
    auto event = std::make_shared<ZQRJSTimeJumpEvent>();
    event->time = msec;
    event->duration = durationMsec;
    sendEvent(event);
}

void ZQReplayScreen::playerContinuousAt(qint64 seconds) {
    m_palyerContinuous = true;
    playAt(seconds);
}

void ZQReplayScreen::clean() {
    m_liveNodes.clear();
}

void ZQReplayScreen::configureUsers(const QList<ZQRJSBridgeUser>& users, quint64 owner) {
    replayView()->showBuffering(false);
    clean();
    for (const ZQRJSBridgeUser& user : users)
        playersReadyWith(user, owner);
}

void ZQReplayScreen::playersReadyWith(const ZQRJSBridgeUser& user, quint64 owner) {
    QString stream = user.url;
    bool render = true;
    if (m_services.isRillDevice && user.role != ZQParticipantRole::Teacher && user.uid != owner) {
        stream = user.audio;
        render = false;
    }
    if (stream.isEmpty())
        return;
    auto node = std::make_shared<ZQRPlayerMode>(
        user, owner,
        ZQRViewCenter::Services{m_services.role, m_services.timers, m_services.screenRadio,
                                m_services.isRillDevice, m_services.isLowDevice},
        m_services.mediaPlayers);
    node->layoutViewWith(QRectF(user.x, user.y, user.width, user.height), replayView()->contentContainer());
    node->configurePlayer(stream, this, node->renderView(), render);
    node->updateOnlineStatus(true);
    m_liveNodes.insert(uidText(user.uid), node);
    if (user.role == ZQParticipantRole::Teacher) {
        m_teacherNode = node;
        m_modeOfTeacher = node.get();
    }
}

void ZQReplayScreen::dismissVC() {
    qCInfo(lcReplayScreen) << "user exit";
    if (auto block = std::exchange(m_dismissBlock, nullptr))
        block();
}

ZQRPlayerMode* ZQReplayScreen::nodeFor(quint64 uid) const {
    const auto found = m_liveNodes.constFind(uidText(uid));
    return found == m_liveNodes.constEnd() ? nullptr : found->get();
}

ZQRPlayerMode* ZQReplayScreen::nodeForValue(const QJsonValue& uid) const {
    if (!ZQUserId::isUserIdValue(uid))
        return nullptr;
    const quint64 id = uid.isString() ? uid.toString().trimmed().toULongLong() : quint64(uid.toDouble());
    return nodeFor(id);
}

QList<ZQRPlayerMode*> ZQReplayScreen::distinctNodes() const {
    QList<ZQRPlayerMode*> nodes;
    for (const auto& node : m_liveNodes) {
        if (!nodes.contains(node.get()))
            nodes << node.get();
    }
    return nodes;
}

QList<ZQRPlayerMode*> ZQReplayScreen::onStageNodes() const {
    QList<ZQRPlayerMode*> nodes;
    for (ZQRPlayerMode* node : distinctNodes()) {
        if (node->isNormalized())
            nodes << node;
    }
    return nodes;
}

QList<ZQRPlayerMode*> ZQReplayScreen::inState(const QList<ZQRPlayerMode*>& nodes, uint state) {
    QList<ZQRPlayerMode*> found;
    for (ZQRPlayerMode* node : nodes) {
        if (node->playerState() == state)
            found << node;
    }
    return found;
}

QList<ZQRPlayerMode*> ZQReplayScreen::playable(const QList<ZQRPlayerMode*>& nodes) {
    QList<ZQRPlayerMode*> found;
    for (ZQRPlayerMode* node : nodes) {
        if (node->playerState() == ZQRPlayer::Finished || node->playerState() == ZQRPlayer::Playable)
            found << node;
    }
    return found;
}

bool ZQReplayScreen::allPlayable(const QList<ZQRPlayerMode*>& nodes) const {
    return inState(nodes, ZQRPlayer::Buffering).isEmpty();
}

qint64 ZQReplayScreen::teacherMsec() const {
    return m_modeOfTeacher ? m_modeOfTeacher->currentTimeMSecond() : 0;
}

qint64 ZQReplayScreen::teacherDurationMsec() const {
    return m_modeOfTeacher ? m_modeOfTeacher->duration() : 0;
}

void ZQReplayScreen::handleEnterRoom(const ZQRJSEnterRoomEvent& event) {
    configureUsers(event.users.value_or(QList<ZQRJSBridgeUser>()), m_services.user.userId());
}

void ZQReplayScreen::handleCamera(const ZQJSCameraEvent& event) {
    for (const auto& status : event.cameraStatusList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
        if (ZQRPlayerMode* node = nodeFor(status.uid))
            node->cameraStateChanged(status.mute);
    }
}

void ZQReplayScreen::handleMicrophone(const ZQJSMicrophoneEvent& event) {
    for (const auto& status : event.microphoneList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
        if (ZQRPlayerMode* node = nodeFor(status.uid))
            node->micophoneStateChanged(status.mute);
    }
}

void ZQReplayScreen::handleMoveCamera(const ZQJSMoveCameraEvent& event) {
    ZQRPlayerMode* node = nodeFor(event.uid);
    if (!node)
        return;
    const QRectF frame(event.x, event.y, event.width, event.height);
    node->moveViewTo(frame);
    node->refreshRenderView(frame);
    if (m_isPlaying)
        node->play();
}

void ZQReplayScreen::handleOnlineUsers(const ZQOnlineUserEvent& event) {
    for (const auto& user : event.onlineUserList.value_or(QList<ZQJSBridgeOnlineUser>())) {
        if (ZQRPlayerMode* node = nodeFor(user.uid))
            node->updateOnlineStatus(user.online);
    }
}

void ZQReplayScreen::handleResetCamera(const ZQJSResetCameraEvent& event) {
    auto reset = [](ZQRPlayerMode* node) {
        node->reset();
        node->refreshRenderView(node->originalFrame());
    };
    if (event.uid >= 0) {
        if (ZQRPlayerMode* node = nodeFor(quint64(event.uid)))
            reset(node);
    }
    if (event.all) {
        for (ZQRPlayerMode* node : distinctNodes())
            reset(node);
    }
}

void ZQReplayScreen::handleChangeTeacher(const ZQChangeTeacherEvent& event) {
    if (!m_modeOfTeacher || !event.user)
        return;
    const auto teacher = m_liveNodes.value(uidText(m_modeOfTeacher->user().uid));
    if (!teacher)
        return;
    teacher->updateUser(event.user->username);
    m_liveNodes.insert(uidText(event.user->uid), teacher);
}

void ZQReplayScreen::handleClassroomToClient(const ZQMJSClassRoomToClientEvent& event) {
    const quint64 action = event.actionType();
    if (action < 1 || action > 3 || !event.data.isArray())
        return;
    for (const QJsonValue& entry : event.data.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject signal = entry.toObject();
        ZQRPlayerMode* node = nodeForValue(signal.value(QLatin1String("uid")));
        if (!node)
            continue;
        const QJsonValue muteValue = signal.value(QLatin1String("mute"));
        const bool mute = muteValue.isBool() ? muteValue.toBool() : muteValue.toDouble() != 0;
        if (action == 1)
            node->micophoneStateChanged(mute);
        else if (action == 2)
            node->cameraStateChanged(mute);
        else
            node->mouseStateChanged(mute);
    }
}

void ZQReplayScreen::handlePlayContinuous(const ZQJSPlayContinuousEvent& event) {
    playerContinuousAt(event.time / 1000);
}

void ZQReplayScreen::handleSendCard(const ZQJSSendCardEvent& event) {
    const QString owner = uidText(m_services.user.userId());
    for (const QJsonValue& entry : event.data) {
        if (!entry.isObject())
            continue;
        const QJsonObject card = entry.toObject();
        const QJsonValue uid = card.value(QLatin1String("uid"));
        ZQRPlayerMode* node = nodeForValue(uid);
        if (!node)
            continue;
        const qint64 type = card.value(QLatin1String("cardId")).toInteger();
        const qint64 total = card.value(QLatin1String("totalPoint")).toInteger();
        if (uidText(node->user().uid) == owner)
            node->flipCardBy(type, total);
        else
            node->startInitialTotalPoint(total);
    }
}

void ZQReplayScreen::handleInitCard(const ZQJSInitCardEvent& event) {
    if (!event.params.isObject())
        return;
    const QJsonValue data = event.params.toObject().value(QLatin1String("data"));
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject() || !entry.toObject().contains(QLatin1String("uid")))
            continue;
        const QJsonObject card = entry.toObject();
        if (ZQRPlayerMode* node = nodeForValue(card.value(QLatin1String("uid"))))
            node->startInitialTotalPoint(card.value(QLatin1String("totalPoint")).toInteger());
    }
}

void ZQReplayScreen::handleRenderVideo(const ZQJSRenderVideoEvent& event) {
    for (quint64 uid : event.data) {
        if (ZQRPlayerMode* node = nodeFor(uid))
            node->playerReadyForDisplay();
    }
}

uint ZQReplayScreen::btnActionClick() {
    changePlayerState();
    return m_isPlaying ? 0 : 1;
}

void ZQReplayScreen::changePlayerState() {
    if (m_isPlaying)
        pasueAll();
    else
        playAll();
}

void ZQReplayScreen::seekTo(double fraction) {
    seekAllTo(fraction);
}

void ZQReplayScreen::progressShouldBlock() {
    m_progressBlock = true;
    pasueAllForSeeking();
}

void ZQReplayScreen::progressShouldRelease() {
    sendJumpEventAt(teacherMsec(), teacherDurationMsec());
    m_progressBlock = false;
}

void ZQReplayScreen::playerConsume(qint64 seconds, qint64 totalSeconds, quint64, qint64 msec, bool isMaster) {
    if (isMaster && !m_progressBlock) {
        // A master of 0 s stands at the start.
        replayView()->seekToPercent(totalSeconds > 0 ? double(seconds) / double(totalSeconds) : 0);
        replayView()->refreshTime(timeStringBy(seconds), timeStringBy(totalSeconds));
        if (m_isPlaying)
            sendPlayEventAt(msec);
    }
    for (ZQRPlayerMode* node : distinctNodes()) {
        if (node->user().role != ZQParticipantRole::Teacher)
            node->synchronouseIfNeedAt(msec);
    }
}

void ZQReplayScreen::playerDurationArrival(qint64 seconds, quint64, bool isMaster) {
    if (!isMaster)
        return;
    replayView()->refreshTime(timeStringBy(m_modeOfTeacher ? m_modeOfTeacher->currentTime() : 0),
                              timeStringBy(seconds));
    // The length arrives again after a reload, which already plays: a second
    // press would pause what the user asked to play.
    if (!m_isPlaying)
        replayView()->playAutomatically();
}

void ZQReplayScreen::playerStateChanged(uint state, quint64 uid, bool isMaster) {
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    switch (state) {
    case ZQRPlayer::Playable:
        if (allPlayable(stage)) {
            if (!m_isPlaying) {
                setPlayersState(Ready);
            } else {
                setPlayersState(Playing);
                if (!m_isInactive) {
                    for (ZQRPlayerMode* node : inState(stage, ZQRPlayer::Playable))
                        node->play();
                }
            }
        } else if (m_isPlaying && m_playersState != Waiting) {
            setPlayersState(Waiting);
            pasueAllForWaiting();
        }
        break;
    case ZQRPlayer::Buffering: {
        ZQRPlayerMode* node = nodeFor(uid);
        if (!node || !stage.contains(node))
            break;
        if (m_isPlaying && m_playersState != Waiting) {
            setPlayersState(Waiting);
            pasueAllForWaiting();
            sendPauseEventAt(teacherMsec());
        }
        break;
    }
    case ZQRPlayer::Failed:
        if (isMaster) {
            masterPlayerInFailure();
            setPlayersState(MasterFailed);
        } else if (ZQRPlayerMode* node = nodeFor(uid)) {
            node->playerInFailure();
        }
        break;
    case ZQRPlayer::Finished:
        if (isMaster) {
            backToReplay();
            setPlayersState(Finished);
        }
        break;
    default:
        break;
    }
}

void ZQReplayScreen::didStartProvisionalNavigation(ZQWebPage*) {
    setPlayersState(Waiting);
}

void ZQReplayScreen::didFailNavigation(ZQWebPage*, const QString& error) {
    qCInfo(lcReplayScreen) << "replay page failed:" << error;
    setPlayersState(PageNotLoaded);
    replayView()->showError();
}

void ZQReplayScreen::playAt(qint64 seconds) {
    seekAllToTime(seconds);
}

void ZQReplayScreen::playAll() {
    m_isPlaying = true;
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    const QList<ZQRPlayerMode*> ready = playable(stage);
    if (allPlayable(stage)) {
        setPlayersState(Playing);
        for (ZQRPlayerMode* node : ready)
            node->play();
    } else {
        for (ZQRPlayerMode* node : ready)
            node->pauseForWaiting();
        setPlayersState(Waiting);
    }
}

void ZQReplayScreen::pasueAll() {
    m_isPlaying = false;
    setPlayersState(Paused);
    for (ZQRPlayerMode* node : onStageNodes())
        node->pause();
    sendPauseEventAt(teacherMsec());
}

void ZQReplayScreen::pasueAllForSeeking() {
    for (ZQRPlayerMode* node : onStageNodes()) {
        node->pauseForSeeking();
        if (node->user().role == ZQParticipantRole::Teacher)
            sendPauseEventAt(node->currentTimeMSecond());
    }
}

void ZQReplayScreen::pasueAllForWaiting() {
    for (ZQRPlayerMode* node : distinctNodes())
        node->pauseForWaiting();
}

void ZQReplayScreen::playAllAfterWaiting() {
    if (!m_isPlaying || !m_palyerContinuous)
        return;
    for (ZQRPlayerMode* node : inState(onStageNodes(), ZQRPlayer::Playable))
        node->playAfterWaiting();
}

void ZQReplayScreen::delpayPlayAll() {
    QTimer::singleShot(300, this, &ZQReplayScreen::playAllAfterWaiting);
}

void ZQReplayScreen::playAllAfterSeeking() {
    if (!m_isPlaying || !m_palyerContinuous)
        return;
    const QList<ZQRPlayerMode*> stage = onStageNodes();
    const QList<ZQRPlayerMode*> ready = inState(stage, ZQRPlayer::Playable);
    if (allPlayable(stage)) {
        setPlayersState(Playing);
        for (ZQRPlayerMode* node : ready)
            node->playAfterSeeking();
    } else {
        for (ZQRPlayerMode* node : ready)
            node->pauseForWaiting();
        setPlayersState(Waiting);
    }
}

void ZQReplayScreen::seekAllTo(double fraction) {
    for (ZQRPlayerMode* node : onStageNodes())
        node->seekTo(fraction);
    if (m_isPlaying)
        playAll();
}

void ZQReplayScreen::seekAllToTime(qint64 seconds) {
    for (ZQRPlayerMode* node : onStageNodes())
        node->seekToTime(seconds);
    if (m_isPlaying)
        playAll();
}

void ZQReplayScreen::backToReplay() {
    m_isPlaying = false;
    pasueAllForWaiting();
    seekAllTo(0);
    sendJumpEventAt(0, teacherDurationMsec());
    sendPauseEventAt(0);
}

void ZQReplayScreen::masterPlayerInFailure() {
    pasueAll();
    QPointer<ZQReplayScreen> self(this);
    m_services.alerts.showAlertAt(this, QStringLiteral("主视频解析失败, 是否重试?"),
                                  {QStringLiteral("退出"), QStringLiteral("重新加载")}, [self](int index) {
                                      if (!self)
                                          return;
                                      if (index == 0)
                                          self->dismissVC();
                                      else
                                          self->masterPlayerReload();
                                  });
}

void ZQReplayScreen::masterPlayerReload() {
    if (m_modeOfTeacher)
        m_modeOfTeacher->playerReload();
    replayView()->hideError();
    playAll();
    replayView()->changeBtnState(0);
}

void ZQReplayScreen::enterBackground() {
    m_isInactive = true;
    if (m_isPlaying) {
        pasueAllForWaiting();
        sendPauseEventAt(teacherMsec());
    }
}

void ZQReplayScreen::becomeActive() {
    m_isInactive = false;
    if (m_isPlaying) {
        sendPlayEventAt(teacherMsec());
        playAllAfterWaiting();
    }
}

QString ZQReplayScreen::timeStringBy(qint64 seconds) {
    const qint64 s = qMax<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
