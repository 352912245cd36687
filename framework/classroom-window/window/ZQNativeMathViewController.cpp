/*
 * Builds the classroom window around a courseware page and takes it apart when the user leaves.
 * The constructor reads the URL and registers the window; the first show runs loadView, which
 * makes the views and the bridge, picks a layout by role, readies the businesses, places
 * everything and loads the page with the board offsets just computed. Each step uses objects of
 * the earlier ones, so their order matters. Navigation callbacks then drive the loading and error
 * views, and a move to a login path ends the session. Once userExit has set m_exited, loading,
 * closing and leaving again do nothing.
 */
#include "ZQNativeMathViewController.h"

#include "classroom-window/layout/ZQClassroomLayout.h"
#include "classroom-window/tiles/ZQMMediaTipsView.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "classroom/business/ZQRoomInfoBusiness.h"
#include "classroom/context/ZQClassroomContext.h"
#include "network/endpoints/business/ZQEPBusiness.h"
#include "network/qos/ZQQosRecorder.h"
#include "network/qos/ZQQosSink.h"
#include "network/reachability/ZQMNetworkObervableProtocol.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/chat/ZQChatBoxView.h"
#include "panels/courseware/ZQMPPTErrorView.h"
#include "panels/courseware/ZQMPPTLoading.h"
#include "panels/courseware/ZQPPLoadingTool.h"
#include "panels/help/ZQNHelpView.h"
#include "panels/notices/ZQChatTipView.h"
#include "panels/notices/ZQMTips.h"
#include "panels/notices/ZQMToast.h"
#include "panels/notices/ZQMToastManager.h"
#include "panels/settings/ZMKSettingViewModel.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "panels/settings/ZQNSettingView.h"
#include "panels/topbar/ZQMRecordTimerHelper.h"
#include "panels/topbar/ZQNTopBar.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/container/ZQAppBaseDataEvent.h"
#include "web/events/container/ZQNativeSupportAllEvent.h"
#include "web/events/native/notices/ZQJSShowChineseCmdEvent.h"
#include "web/polling/ZQRoomMvpHelper.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>

Q_LOGGING_CATEGORY(lcMathWindow, "tandeo.classroom.window")

namespace {

// Names the injected scripts carry in the page's script collection. Several entries can share the
// second name, since addHttpServerScript inserts a new one at each switch.
const char* const CookieScriptName = "ZQMathCookieScript";
const char* const LocalHostScriptName = "ZQMathLocalHostScript";

// Destroys what it holds a loop turn later: the window leaves from inside the
// callbacks of the browser and the businesses it drops.
template <class T> void dropLater(T holder) {
    // An empty holder posts nothing, so callers may pass a business that was never made.
    if (!holder)
        return;
    // The closure takes over the caller's share. What it points to dies in the posted call only if
    // no one else still holds a share, as may be the case for the room business and the event
    // centre.
    ZQMainThread::post([kept = std::move(holder)]() mutable { kept.reset(); });
}

} // namespace

// Only reads the query and registers the window; views, page and businesses wait for loadView.
// Until setViewParent is called, the window itself is the parent offered for live views.
ZQNativeMathViewController::ZQNativeMathViewController(const QString& rootUrl,
                                                       ZQNativeMathViewServices services,
                                                       QWebEngineProfile* profile,
                                                       ZQNativeMathViewTimes times,
                                                       ZQLocalServerPort localServerPort, QWidget* parent)
    : ZQMView(parent)
    , m_rootUrl(rootUrl)
    , m_services(std::move(services))
    , m_profile(profile)
    , m_times(std::move(times))
    , m_localServerPort(std::move(localServerPort))
    , m_viewParent(this) {
    // Falls back to wall-clock milliseconds. It must be filled in before the next line, because
    // now() calls it without a check.
    if (!m_times.now)
        m_times.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_timeOfEnter = now();
    m_toastManager = std::make_unique<ZQMToastManager>(m_times.timers);
    // Comes before setClassroomId, which passes on the id found here.
    parseQuery();
    m_services.classroom.setClassroomId(m_classroomID);
    m_services.classroom.setMathController(this);
    m_services.reachability.addObserver(this, this);
}

// Also serves a window destroyed without userExit. After userExit most of these pointers are
// already empty and their resets do nothing; the room information business is still held and goes
// here.
ZQNativeMathViewController::~ZQNativeMathViewController() {
    m_services.reachability.removeObserver(this);
    if (m_toastManager)
        m_toastManager->removeAllTips();
    m_services.classroom.setLocalLasMics(false);
    // Another window may have registered itself since; its registration is left alone.
    if (m_services.classroom.mathController() == this)
        m_services.classroom.setMathController(nullptr);
    // The businesses go before the bridge and the page they talk through.
    m_roomInfoBS.reset();
    m_epBS.reset();
    m_liveBS.reset();
    m_roomBS.reset();
    // Gives up this window's share only: jsCenter() hands out shared copies, so the centre can
    // outlive the window.
    m_jsCenter.reset();
    // The page goes before the profile it was made with.
    delete m_pptWebView;
}

QWebEngineView* ZQNativeMathViewController::pptWebView() const {
    return m_pptWebView;
}

ZQWebPage* ZQNativeMathViewController::pptPage() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_page;
}

ZQWebViewJavascriptBridge* ZQNativeMathViewController::jsBridge() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_jsBridge;
}

ZQChatBoxView* ZQNativeMathViewController::chatBoxView() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_chatBoxView;
}

ZQMMediaTipsView* ZQNativeMathViewController::mediaTips() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_mediaTips;
}

ZQRoomInsideMvpHelper* ZQNativeMathViewController::mvpHelper() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_mvpHelper;
}

ZQNHelpView* ZQNativeMathViewController::helpView() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_helpView;
}

ZQNSettingView* ZQNativeMathViewController::settingView() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_settingView;
}

qint64 ZQNativeMathViewController::now() const {
    return m_times.now();
}

// ---- creation

void ZQNativeMathViewController::parseQuery() {
    const QUrl url(m_rootUrl);
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // For the id and the token the last of repeated items wins. Other values of roomType and
    // mockSingle are ignored, so the count stays at 4 unless 1V6 makes it 6. For example,
    // "?classroom_id=12&roomType=1V6" gives the id "12" and 6 seats.
    for (const auto& [name, value] : items) {
        if (name == QLatin1String("classroom_id"))
            m_classroomID = value;
        else if (name == QLatin1String("token"))
            m_classroomToken = value;
        else if (name == QLatin1String("roomType") && value == QLatin1String("1V6"))
            m_sTotalCount = 6;
        else if (name == QLatin1String("mockSingle") && value == QLatin1String("1"))
            m_isDisguise = true;
    }
}

// Before loading, the size is applied at once and kept for loadView. After loading it is only
// stored: the views are not laid out again from here.
void ZQNativeMathViewController::setZqContentSize(const QSize& size) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_contentSize = size;
    if (!m_viewLoaded)
        resize(size);
}

// Loads before the base class handles the event, so the first show already has its content. Later
// shows return at loadView's first check.
void ZQNativeMathViewController::showEvent(QShowEvent* event) {
    loadView();
    ZQMView::showEvent(event);
}

void ZQNativeMathViewController::loadView() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A window that was left before it was ever shown stays empty.
    if (m_viewLoaded || m_exited)
        return;
    // Set before the building starts, so a nested call made meanwhile returns at the check above.
    m_viewLoaded = true;
    setGeometry(QRect(QPoint(0, 0), m_contentSize));
    setUpViews();
    chooseLayout();
    // Needs the event centre, which setUpViews made together with the browser.
    registerCommonEvents();
    // Each business registers its page events when it is made ready.
    if (ZQRoomBusiness* room = roomBS())
        room->ready();
    // The getters make a business on first use and give none after leaving, hence the check on
    // each.
    if (ZQLiveKitBusiness* live = liveBS())
        live->ready();
    if (ZQEPBusiness* endpoint = epBS())
        endpoint->ready();
    if (ZQRoomInfoBusiness* info = roomInfoBS())
        info->ready();
    // Runs after the businesses exist, since it hands the board offsets to the room and the active
    // region to the live media, and before the URL is built, which reads those offsets back.
    layoutForRect(QRectF(QPointF(0, 0), QSizeF(m_contentSize)));

    // The page is told where the courseware lies; the text is appended as it
    // is, whether the URL has a query or not.
    const ZQRoomBusiness* room = m_roomBS.get();
    // The arg calls bind to the literal alone, so percent escapes in the root URL are not taken
    // for placeholders. With offsets 32 and 0, a URL ending in "?classroom_id=12" goes on with
    // "&board_top=32&board_left=0".
    m_loadedUrl = m_rootUrl + QStringLiteral("&board_top=%1&board_left=%2")
                                  .arg(room ? room->boardTop() : 0)
                                  .arg(room ? room->boardLeft() : 0);
    m_pptWebView->load(QUrl(m_loadedUrl));

    // The in-room probe runs exactly while the classroom is open.
    m_mvpHelper = new ZQRoomInsideMvpHelper(new ZQWebEngineMvpBrowser(m_pptWebView), m_services.polling,
                                            m_services.route, m_services.user, this);
    // The probe works on the courseware's own browser view, so it starts only once that exists;
    // userExit stops it.
    m_mvpHelper->start();
}

void ZQNativeMathViewController::setUpViews() {
    setAutoFillBackground(true);
    // Qt paints the palette's Window colour only because the automatic fill is switched on above.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    setPalette(palette);

    // Siblings made later lie above earlier ones, so the picture comes first and stays behind the
    // card shelf, the top bar and the browser.
    m_backImgView = new QLabel(this);
    m_backImgView->setObjectName(QStringLiteral("backImgView"));
    m_backImgView->setPixmap(Math::imageByName(QStringLiteral("mac_bg_home"), ZQBundle::framework()));
    m_backImgView->setScaledContents(true); // both axes

    m_cardContainerView = new ZQNCardContainerView(this);
    m_cardContainerView->hide(); // until the first room information

    m_topBar = new ZQNTopBar(m_services.user, this);
    wireTopBar();

    makeWebView();
    // Made while the window is being shown: shown by hand.
    m_backImgView->show();
    m_topBar->show();
    m_pptWebView->show();
}

// Prepares the browser fully before any load: page, settings, user agent, cookies and bridge. The
// script collection belongs to the page, so the cookie script has to be in place before loadView
// starts the first load.
void ZQNativeMathViewController::makeWebView() {
    auto* view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("pptWebView"));
    view->setGeometry(100, 100, 100, 100); // the layout places it
    // The profile is held by a guarded pointer: if none was given, or it is already destroyed, the
    // default profile is used. The page is a child of the view and is deleted with it.
    auto* page = new ZQWebPage(m_profile ? m_profile.data() : QWebEngineProfile::defaultProfile(), view);
    view->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    ZQBrowserSetup::applyUserAgent(page->profile());
    ZQBrowserSetup::setUpDeveloperTools(view, page);
    const ZQUserManager& user = m_services.user;
    // Any other kind of login gets no cookie script at all.
    if (user.isWebLogin()) {
        // Sub-frames of the platform's hosts (courseware parts) take the
        // cookies too; no other frame does.
        ZQBrowserSetup::installCookieScript(
            page, QLatin1String(CookieScriptName),
            ZQBrowserSetup::loginCookieScript(user.isTeacher(), user.authToken()), pageHosts(), true);
    }
    m_pptWebView = view;
    m_page = page;

    // The set is copied into the check below, so a host setting changed later does not reach a
    // bridge already made. The shown URL's host is looked up at each check.
    const QSet<QString> hosts = pageHosts();
    auto* bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        page, [hosts](const QUrl& shown) { return hosts.contains(shown.host().toLower()); }, view);
    bridge->setWebViewDelegate(this);
    m_jsBridge = bridge;
    m_jsCenter = std::make_shared<ZQJSEventCenter>(bridge);
}

// Joins the platform's hosts with the two local hosts from the settings. The local ones are
// trimmed and lowercased because the lookup in makeWebView compares lowercase names.
QSet<QString> ZQNativeMathViewController::pageHosts() const {
    const ZQSettings& settings = m_services.settings;
    QSet<QString> hosts = settings.platformHosts();
    for (const char* key : {ZQSettings::LocalFrontEndHost, ZQSettings::LocalCoursewareHost}) {
        const QString host = settings.value(QLatin1String(key)).trimmed().toLower();
        // An empty entry would match URLs that have no host, such as about:blank.
        if (!host.isEmpty())
            hosts.insert(host);
    }
    return hosts;
}

void ZQNativeMathViewController::chooseLayout() {
    // The role is tested first, so mockSingle does not change a teacher's layout. With the default
    // count of 4 the teacher's layout gets 4, the disguise 3 and a student 5; with 1V6 these are
    // 6, 5 and 7. The count from the query is 4 or 6, so the unsigned subtraction does not wrap.
    if (m_services.user.isTeacher())
        m_layoutImp = std::make_unique<ZQCLayoutForTeacher>(m_sTotalCount, TopBarHeight);
    else if (m_isDisguise)
        m_layoutImp = ZQCLayoutForStudent::forDisguise(m_sTotalCount - 1, TopBarHeight);
    else
        m_layoutImp = std::make_unique<ZQCLayoutForStudent>(m_sTotalCount + 1, TopBarHeight);
}

void ZQNativeMathViewController::registerCommonEvents() {
    ZQJSEventCenter& center = *m_jsCenter;
    center.registerJSEvent(ZQJSEventClass::of<ZQAppBaseDataEvent>(),
                           [&userDefaults = m_services.userDefaults](const ZQJSBridgeEventPtr& event) {
                               ZQJSEventAnswer::answer(*event, ZQAppBaseDataEvent::appBaseData(userDefaults));
                           });
    // The handlers hold the window through a guarded pointer, since the event centre may be kept
    // alive by others.
    QPointer<ZQNativeMathViewController> self(this);
    center.registerJSEvent(
        ZQJSEventClass::of<ZQNativeSupportAllEvent>(), [self](const ZQJSBridgeEventPtr& event) {
            // The names are read when the page asks, not at registration, so events that the
            // businesses register later in loadView are listed too. After leaving there is no
            // bridge and the page gets no answer.
            if (self && self->m_jsBridge)
                ZQJSEventAnswer::answer(
                    *event, ZQNativeSupportAllEvent::supportAllEvents(self->m_jsBridge->eventNames()));
        });
    // For other roles the event is not registered, so it is also missing from the list given to
    // the page.
    if (m_services.user.isTeacher()) {
        center.registerJSEvent(ZQJSEventClass::of<ZQJSShowChineseCmdEvent>(),
                               [self](const ZQJSBridgeEventPtr&) {
                                   if (self)
                                       self->showChineseCmd();
                               });
    }
}

void ZQNativeMathViewController::layoutForRect(const QRectF& rect) {
    // A refusal is only logged; the frames below are still read from the layout and applied.
    if (!m_layoutImp->layoutForRect(rect))
        qCWarning(lcMathWindow) << "the window keeps its first frames: no layout for" << rect;
    const QRectF ppt = m_layoutImp->frameOfPPT();
    m_pptWebView->setGeometry(ppt.toRect());
    // Reads the member rather than calling liveBS(), so that laying out does not create a
    // business. The same holds for the room below.
    if (ZQLiveKitBusiness* live = m_liveBS.get()) {
        live->setActiveRegion(m_layoutImp->activeRegion());
        live->layoutSubNode();
    }
    if (ZQRoomBusiness* room = m_roomBS.get()) {
        // The fraction is cut off, not rounded: 32.9 is stored as 32. loadView puts these whole
        // numbers into the page's URL.
        room->setBoardTop(qint64(std::trunc(ppt.y())));
        room->setBoardLeft(qint64(std::trunc(ppt.x())));
    }
    const QRectF bar = m_layoutImp->frameOfTopBar();
    // A zero width means the layout gives no top bar; the bar and the picture then keep their
    // geometry.
    if (bar.width() > 0) {
        m_topBar->setGeometry(bar.toRect());
        m_backImgView->setGeometry(rect.toRect());
    }
    const QRectF card = m_layoutImp->frameForCard();
    if (card.width() > 0) {
        m_cardContainerView->setGeometry(card.toRect());
        m_cardContainerView->layoutForRect();
    } else {
        // A role without a shelf keeps it empty, shown or not.
        m_cardContainerView->setGeometry(QRect());
    }
    // Made at the first layout only, which is before the page load begins, so the loading view
    // already covers the browser. The navigation callbacks reuse it.
    if (!m_loadingTool) {
        m_loadingTool = std::make_unique<ZQPPLoadingTool>(m_services.user);
        m_loadingTool->showLoadingAtView(m_pptWebView);
    }
}

// ---- class state, closing and leaving

bool ZQNativeMathViewController::isClassIn() const {
    // Without a record helper the class counts as not running, so closing then needs no
    // confirmation.
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_recordHelper && m_recordHelper->isClassIn();
}

// Before the record helper exists, the given class clock decides: 0 or more means begun, a
// negative value or no clock means not begun.
bool ZQNativeMathViewController::isClassBegan() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A clock not yet started counts from 0.
    if (!m_recordHelper)
        return m_times.classClock && m_times.classClock() >= 0;
    return m_recordHelper->isClassBegan();
}

// Answers false on every path, because the window goes away through userExit and not through the
// caller's close. It leaves at once when no class runs or leaving was already chosen, and
// otherwise asks first.
bool ZQNativeMathViewController::isCloseAllowed() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return false;
    if (m_closeAllowed || !isClassIn()) {
        userClosesWindow();
        return false;
    }
    const ZQRoleSource& role = m_services.user;
    QPointer<ZQNativeMathViewController> self(this);
    showConfirm(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Exit_Classroom")),
                {ZQLocalize::localizeTips(role, QStringLiteral("Tips_Btn_Title_Exit")),
                 ZQLocalize::localizeTips(role, QStringLiteral("Tips_Btn_Title_Class_Continue"))},
                [self](qint64 index) {
                    // Index 0 is the exit button, first in the list above; any other index keeps
                    // the class going. The window may be gone by the time the user answers.
                    if (self && index == 0)
                        self->userClosesWindow();
                });
    return false;
}

void ZQNativeMathViewController::userClosesWindow() {
    // Set before leaving, so closeAllowed() already reads true while the dismiss block runs.
    m_closeAllowed = true;
    userExit();
}

void ZQNativeMathViewController::userExit() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // Set before anything is torn down: a callback that leads back here returns at the check
    // above, and the dismiss block runs at most once.
    m_exited = true;
    // The live business hears of the leaving while the browser and the other businesses are still
    // in place.
    if (m_liveBS)
        m_liveBS->userExit();

    // The presenter's dismiss block takes the window away; the classroom is
    // cleared first.
    m_settingModel.reset();
    if (m_pptWebView) {
        QWebEngineView* view = m_pptWebView;
        // Cleared first, so that callbacks arriving during the teardown find no browser.
        m_pptWebView = nullptr;
        view->hide();
        // Detached from the window, which may be destroyed before the deferred deletion and would
        // otherwise delete its child view at once, possibly inside one of the page's own
        // callbacks.
        view->setParent(nullptr);
        view->deleteLater();
    }
    // The view still lives until its deferred deletion, so these guarded pointers would not become
    // null by themselves yet.
    m_page = nullptr;
    m_jsBridge = nullptr;
    // Each exchange empties the member now, so the accessors report nothing, while the object
    // itself dies in a later turn. The unique owners are turned into shared ones to travel through
    // dropLater.
    dropLater(std::exchange(m_roomBS, nullptr));
    dropLater(std::shared_ptr<ZQEPBusiness>(std::exchange(m_epBS, nullptr)));
    dropLater(std::shared_ptr<ZQLiveKitBusiness>(std::exchange(m_liveBS, nullptr)));
    dropLater(std::exchange(m_jsCenter, nullptr));
    dropLater(std::shared_ptr<ZQMRecordTimerHelper>(std::exchange(m_recordHelper, nullptr)));
    m_offlineUserFrame.reset();

    if (m_services.classroom.mathController() == this)
        m_services.classroom.setMathController(nullptr);
    // The block may drop the presenter's last reference: take it out first.
    if (DismissBlock dismiss = std::move(m_dismissBlock))
        dismiss(m_classroomID);
    if (m_mvpHelper)
        m_mvpHelper->stop();
}

// ---- navigation

std::optional<bool> ZQNativeMathViewController::decidePolicyForNavigationAction(
    ZQWebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    // Gives no decision for sub-frames, nor once the window has been left. The login test looks at
    // the path only and is case-sensitive: "/user/login" ends the session, while
    // "/room?next=login" does not.
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(page)
    if (!isMainFrame || m_exited)
        return std::nullopt;
    // The platform's login page: the session is over.
    if (url.path().contains(QLatin1String("login"))) {
        // This runs inside a callback of the very page being dropped, which is why userExit only
        // defers its deletion.
        userExit();
        return false;
    }
    if (type == QWebEnginePage::NavigationTypeReload)
        m_services.qos.recordClassEvent(ZQQosRecorder::classRoomSubEvent(ZQQosRecorder::UserActiveRefresh),
                                        {});
    return std::nullopt;
}

void ZQNativeMathViewController::didStartProvisionalNavigation(ZQWebPage* page) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(page)
    if (m_loadingTool && m_pptWebView)
        m_loadingTool->showLoadingAtView(m_pptWebView);
}

void ZQNativeMathViewController::didFinishNavigation(ZQWebPage* page) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(page)
    if (m_loadingTool) {
        // Both views are taken down, since a successful retry may follow an earlier error.
        m_loadingTool->hideLoading();
        m_loadingTool->hideError();
    }
    // Always measured from the window's creation, reloads included.
    const qint64 elapsedMs = now() - m_timeOfEnter;
    // A load finishing 2500 ms after creation is kept as 2.5 seconds, while the record below
    // carries 2500 in "range".
    m_loadingDuration = double(elapsedMs) / 1000.0;
    m_services.qos.recordClassEvent(
        ZQQosRecorder::classRoomSubEvent(ZQQosRecorder::EnterClassroomLoadTime),
        {{QStringLiteral("extra"), QJsonObject{{QStringLiteral("range"), elapsedMs}}}});
}

void ZQNativeMathViewController::didFailNavigation(ZQWebPage* page, const QString& error) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(page)
    qCInfo(lcMathWindow) << "the courseware did not load:" << error;
    // After leaving there is no view to show an error on; the failure is only logged.
    if (!m_loadingTool || !m_pptWebView)
        return;
    m_loadingTool->hideLoading();
    QPointer<ZQNativeMathViewController> self(this);
    // The retry runs when the user asks for it, so it checks again that the window and its browser
    // still exist. It brings the loading view back before reloading.
    m_loadingTool->showErrorAtView(m_pptWebView, [self] {
        if (!self || !self->m_pptWebView)
            return;
        self->m_loadingTool->showLoadingAtView(self->m_pptWebView);
        self->m_pptWebView->reload();
    });
}

// ---- reachability and the local server

void ZQNativeMathViewController::networkReachabilityStatusChanged(bool reachable) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Restored reachability only takes the notice down; nothing is reloaded here.
    if (reachable) {
        m_toastManager->hideNetErrTip();
        return;
    }
    m_toastManager->showMessage(
        ZQLocalize::localizeTips(m_services.user, QStringLiteral("Tips_Network_Reconnect")), 0, {}, this,
        true, nullptr);
}

void ZQNativeMathViewController::addHttpServerScript(bool add) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Asking for the current state adds no second script. Before the page exists or after leaving,
    // the request is dropped and not remembered, so the caller has to repeat it once the view has
    // loaded.
    if (add == m_userLocalHttpServer || !m_page)
        return;
    QString script;
    if (add) {
        const std::optional<quint16> port = m_localServerPort ? m_localServerPort() : std::nullopt;
        // A missing port function and a port function without an answer are treated alike. The
        // flag stays false, so a later call tries again.
        if (!port) {
            qCWarning(lcMathWindow) << "no local server runs: the page keeps loading from the platform";
            return;
        }
        const QString host = m_services.settings.value(QLatin1String(ZQSettings::LocalFrontEndHost));
        // Wrapping the text in a JSON array gets it quoted and escaped. For localhost and port
        // 8080 the compact form is ["localhost:8080"]; dropping the first and last characters
        // leaves "localhost:8080" with its quotes, a valid script literal.
        script =
            QStringLiteral("sessionStorage.locHost = %1;")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{QStringLiteral("%1:%2").arg(host).arg(*port)})
                                           .toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1));
    } else {
        // Session storage survives reloads, so the stored host has to be removed explicitly. The
        // entry from the earlier switch also stays in the collection and sets it again at each
        // load, before this one runs.
        script = QStringLiteral("sessionStorage.removeItem('locHost');");
    }
    // Changed only after the port was found, so the flag does not claim a server that is not
    // running.
    m_userLocalHttpServer = add;
    // Scripts are only added; the later one runs last, from the next load on.
    QWebEngineScript entry;
    entry.setName(QLatin1String(LocalHostScriptName));
    entry.setSourceCode(script);
    // Runs before the page's own scripts, which can then read the stored host from their first
    // line on.
    entry.setInjectionPoint(QWebEngineScript::DocumentCreation);
    entry.setWorldId(QWebEngineScript::MainWorld);
    // Session storage is kept per origin, so a sub-frame from another origin would not see a value
    // set in the main frame alone.
    entry.setRunsOnSubFrames(true);
    m_page->scripts().insert(entry);
}
