/*
 * Runs the replay of a recorded lesson as a web page with native players beside it. The first show
 * builds the web view, registers the handlers for the page's events and then loads the page. A
 * list of users becomes player nodes, keyed by user id, which get this screen as their delegate;
 * the teacher's node is also kept apart, because its time and length are read as the lesson's. The
 * helpers at the end pick nodes out of that shared map by id or by state. Times sent to the page
 * are in milliseconds.
 */
#include "ZQReplayScreen.h"

#include "classroom/room/ZQRoomUser.h"
#include "model/ZQParticipantRole.h"
#include "model/ZQUserId.h"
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
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcReplayScreen, "tandeo.replay.screen")

namespace {

constexpr const char* ReplayCookieScriptName = "replay-type-cookie";

// Storing and looking up a node both make the key here, so the two cannot come to differ in form.
QString uidText(quint64 uid) {
    return QString::number(uid);
}

} // namespace

// Builds the native view at once but leaves the web page to the first show. The size is set first
// because replayView() takes its geometry from rect().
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
    // Cleared before the map, which may hold the last reference to the teacher's node:
    // teacherMsec(), if asked during the teardown, then answers 0 instead of reading a dead node.
    m_modeOfTeacher = nullptr;
    m_liveNodes.clear();
}

// Makes the view on first use, so callers, resizeEvent() among them, need not care whether it
// exists yet.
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

// Runs its body once, however often the screen is hidden and shown again; a second run would build
// a second web view and bridge. The handlers are registered before the load, so the page's first
// events already find them.
void ZQReplayScreen::viewDidLoad() {
    if (std::exchange(m_loaded, true))
        return;
    replayView()->showBuffering(true);
    makeWebView();
    registerJSEvents(m_jsCenter);
    if (m_pptWebView)
        m_pptWebView->load(m_rootUrl);
}

// Decides which pages the bridge serves: the platform's hosts, and the host the replay was opened
// from. The check for an empty host matters when the root URL has none, as with a local file:
// otherwise every page without a host would match it.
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
        // Trimmed and put in lower case to match the form in which QUrl gives a host. A setting
        // left blank adds nothing.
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
    // The bridge keeps this callback, so it holds the screen weakly; once the screen is gone, no
    // page is accepted.
    QPointer<ZQReplayScreen> self(this);
    auto* bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        page, [self](const QUrl& shown) { return self && self->acceptsPage(shown); }, view);
    bridge->setWebViewDelegate(this);
    m_jsBridge = bridge;
    m_jsCenter = std::make_shared<ZQJSEventCenter>(bridge);
}

// Nothing ties this list to registerJSEvents(): an event added to one has to be added to the other
// by hand.
QStringList ZQReplayScreen::eventClassNames() {
    return {"ZQRJSEnterRoomEvent",     "ZQJSBackEvent",           "ZQJSCameraEvent",
            "ZQJSMicrophoneEvent",     "ZQJSMoveCameraEvent",     "ZQOnlineUserEvent",
            "ZQJSResetCameraEvent",    "ZQChangeTeacherEvent",    "ZQMJSClassRoomToClientEvent",
            "ZQJSPlayContinuousEvent", "ZQJSSendCardEvent",       "ZQJSInitCardEvent",
            "ZQJSRenderVideoEvent",    "ZQNativeSupportAllEvent", "ZQAppBaseDataEvent"};
}

// The center passed in also becomes the one sendEvent() uses, so events go out the way they come
// in.
void ZQReplayScreen::registerJSEvents(const std::shared_ptr<ZQJSEventCenter>& center) {
    if (!center)
        return;
    m_jsCenter = center;
    QPointer<ZQReplayScreen> self(this);
    // The event type is deduced from the handler's parameter, so a handler's signature alone
    // decides what it is registered for. The center is captured by reference for the length of
    // this call only; the inner callback, which stays, copies the weak pointer and the handler.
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
    // The names are read when the page asks, not now, so the answer also covers events registered
    // on the bridge later.
    center->registerJSEvent<ZQNativeSupportAllEvent>(
        [self](const std::shared_ptr<ZQNativeSupportAllEvent>& event) {
            if (self && self->m_jsCenter && self->m_jsCenter->bridge())
                ZQJSEventAnswer::answer(*event, ZQNativeSupportAllEvent::supportAllEvents(
                                                    self->m_jsCenter->bridge()->eventNames()));
        });
    // Needs no screen, only the user defaults, which it holds by reference: they must outlive the
    // center's handlers.
    center->registerJSEvent<ZQAppBaseDataEvent>(
        [&userDefaults = m_services.user.userDefaults()](const std::shared_ptr<ZQAppBaseDataEvent>& event) {
            ZQJSEventAnswer::answer(*event, ZQAppBaseDataEvent::appBaseData(userDefaults));
        });
}

// Brings the view in line with the screen's own states, which are not those of ZQRPlayer. A repeat
// changes nothing, so an error is not shown twice in a row. Waiting only turns the buffering sign
// on and leaves the button as it was.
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

// The name is filled in here from the event's class, so callers set only the payload. Before the
// web view exists there is no center, and the event is dropped.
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

// A jump ends continuous play, whichever way it was started.
void ZQReplayScreen::sendJumpEventAt(qint64 msec, qint64 durationMsec) {
    m_palyerContinuous = false;
    auto event = std::make_shared<ZQRJSTimeJumpEvent>();
    event->time = msec;
    event->duration = durationMsec;
    sendEvent(event);
}

// Takes seconds, unlike the senders above. The flag is set before playAt(), so it already holds
// while that runs.
void ZQReplayScreen::playerContinuousAt(qint64 seconds) {
    m_palyerContinuous = true;
    playAt(seconds);
}

// Frees the nodes held by nothing else. The one playersReadyWith() put in m_teacherNode lives on,
// so the plain pointer stored with it stays valid until another teacher's node replaces it.
void ZQReplayScreen::clean() {
    m_liveNodes.clear();
}

// Builds all nodes anew from the list, so a repeated call leaves no node in the map for a user who
// is no longer in it.
void ZQReplayScreen::configureUsers(const QList<ZQRJSBridgeUser>& users, quint64 owner) {
    replayView()->showBuffering(false);
    clean();
    for (const ZQRJSBridgeUser& user : users)
        playersReadyWith(user, owner);
}

// On a Rill device only the teacher and the owner get pictures. With owner 7, student 7 plays
// `url`, while student 9 plays `audio` without rendering; on other devices both play `url`. A user
// whose chosen stream is empty gets no node, as a ZQRPlayer without text would start out as
// Failed.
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
    // ZQRPlayer fits its picture to the view as it is made, so the layout comes before the player.
    node->layoutViewWith(QRectF(user.x, user.y, user.width, user.height), replayView()->contentContainer());
    node->configurePlayer(stream, this, node->renderView(), render);
    node->updateOnlineStatus(true);
    // A second entry with the same id replaces the first.
    m_liveNodes.insert(uidText(user.uid), node);
    if (user.role == ZQParticipantRole::Teacher) {
        m_teacherNode = node;
        m_modeOfTeacher = node.get();
    }
}

// The back button and the page's back event both end here. The block is taken out before it is
// called, so it runs at most once, and it may even delete the screen, since no member is touched
// afterwards.
void ZQReplayScreen::dismissVC() {
    qCInfo(lcReplayScreen) << "user exit";
    if (auto block = std::exchange(m_dismissBlock, nullptr))
        block();
}

ZQRPlayerMode* ZQReplayScreen::nodeFor(quint64 uid) const {
    const auto found = m_liveNodes.constFind(uidText(uid));
    return found == m_liveNodes.constEnd() ? nullptr : found->get();
}

// The page may send an id as text or as a number: " 42 " and 42 both find the key "42". The check
// comes first because bad text would turn into id 0, and a negative number has no defined
// conversion to quint64. A number is exact only up to 2^53, so larger ids need the text form.
ZQRPlayerMode* ZQReplayScreen::nodeForValue(const QJsonValue& uid) const {
    if (!ZQUserId::isUserIdValue(uid))
        return nullptr;
    const quint64 id = uid.isString() ? uid.toString().trimmed().toULongLong() : quint64(uid.toDouble());
    return nodeFor(id);
}

// Lists a node once even if it stands under several ids, so that no command reaches it twice. The
// pointers are borrowed and hold only until the map changes.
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

// Finished counts as well: a player that was stopped or has reached its end keeps its stream and
// can start again.
QList<ZQRPlayerMode*> ZQReplayScreen::playable(const QList<ZQRPlayerMode*>& nodes) {
    QList<ZQRPlayerMode*> found;
    for (ZQRPlayerMode* node : nodes) {
        if (node->playerState() == ZQRPlayer::Finished || node->playerState() == ZQRPlayer::Playable)
            found << node;
    }
    return found;
}

// Only a buffering node holds the others up. Playable, Failed and None together give true, as does
// an empty list, so one broken stream does not block the lesson; this is weaker than every node
// being in playable().
bool ZQReplayScreen::allPlayable(const QList<ZQRPlayerMode*>& nodes) const {
    return inState(nodes, ZQRPlayer::Buffering).isEmpty();
}

// Without a teacher the lesson stands at 0. Just after a seek a ZQRPlayer's clock is a millisecond
// off its target, 59999 for a seek from 10 s to 60 s, so an exact comparison may miss.
qint64 ZQReplayScreen::teacherMsec() const {
    return m_modeOfTeacher ? m_modeOfTeacher->currentTimeMSecond() : 0;
}

// Whole seconds as milliseconds: a stream of 61500 ms gives 61000. 0 also stands for a length not
// yet known.
qint64 ZQReplayScreen::teacherDurationMsec() const {
    return m_modeOfTeacher ? m_modeOfTeacher->duration() : 0;
}
