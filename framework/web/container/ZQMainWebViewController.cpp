/*
 * Runs the browser of the main container: makes the view, page and bridge at the first show, then
 * starts, times and follows the loads. An address given as text passes through loadUrl, which
 * escapes it and switches its route, then loadSwitchedUrl, which waits out a running navigation
 * decision, then startLoad, which sets a timeout. Navigation callbacks arrive through the bridge,
 * and the policy object decides on them. A load ends in didFinishNavigation or, when stopped or
 * failed, in onLoadingChanged; both report to the page status and emit loadEnded, except for a
 * plain cancel. Posted and timed work holds the container weakly, as it may be gone by then.
 */
#include "ZQMainWebViewController.h"

#include "ZQBrowserProfile.h"
#include "ZQMainWebPage.h"
#include "ZQPageStatusController.h"
#include "ZQWebsiteDataCleaner.h"
#include "cache/ZQWebDataHelper.h"
#include "cache/server/ZQLocalWebServerManager.h"
#include "classroom/states/ZQPageStates.h"
#include "media/permissions/ZQAVMediaPermission.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/qos/ZQQosSink.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQTimerSource.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/container/ZQAppBaseDataEvent.h"
#include "web/events/container/ZQJSExitApplicationEvent.h"
#include "web/events/container/ZQJSExitClassroomEvent.h"
#include "web/events/container/ZQJSOpenUrlEvent.h"
#include "web/events/container/ZQNativeSupportAllEvent.h"
#include "web/training/ZQMindflashViewController.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcContainer, "tandeo.container")

namespace {

const char* const MainCookieScriptName = "ZQCookieScript";

// The characters a URL query may hold unescaped.
bool isQueryAllowed(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating zero of the list, so a zero byte has to be excluded by
    // hand.
    return std::strchr("!$&'()*+,-./:;=?@_~", c) != nullptr && c != '\0';
}

// Escapes byte by byte over the UTF-8 form, so one character may give several escapes: a space
// becomes %20 and "é", the bytes C3 A9, becomes %C3%A9. The percent sign is not in the allowed set
// and becomes %25, so an escape already in the text is escaped once more.
QByteArray percentEncodeForQuery(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isQueryAllowed(c)) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[(uchar(c) >> 4) & 0xF]);
            out.append(hex[uchar(c) & 0xF]);
        }
    }
    return out;
}

} // namespace

ZQMainWebViewController::ZQMainWebViewController(const QString& rootUrl, const ZQMainWebContext& context,
                                                 QWebEngineProfile* profile, QWidget* parent)
    : QWidget(parent)
    , m_rootUrl(rootUrl)
    , m_context(context)
    , m_profile(profile ? profile : QWebEngineProfile::defaultProfile())
    , m_policy(this) {
    // Notifications are observed before any view exists. A reload or home request that comes that
    // early ends in startLoad, which returns while there is no page.
    observeNotifications();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ZQMainWebViewController::~ZQMainWebViewController() {
    // The current state leaves its classroom first, while the view, page and bridge still exist.
    if (ZQBaseState* state = m_policy.topState())
        state->leaveClassroom();
    m_context.notifications.removeObserver(this);
    // Deleting the view may still emit signals; they must not reach a container that is being
    // destroyed.
    if (m_view)
        m_view->disconnect(this);
    // The page goes before the profile it was made with.
    delete m_view;
}

void ZQMainWebViewController::showEvent(QShowEvent* event) {
    ensureViewLoaded();
    QWidget::showEvent(event);
}

void ZQMainWebViewController::ensureViewLoaded() {
    if (m_viewLoaded)
        return;
    // Set before the steps below, because they can come back here: the standard outside probe
    // calls ensureViewLoaded to get its browser. Set later, that call would build a second view.
    m_viewLoaded = true;
    // The index's first start schedules its purge.
    m_context.webData.ensureStarted();
    checkPermissions();
    initWebView();
    // The handlers need the bridge made by initWebView, and they are registered before the first
    // load so that the page's earliest calls find them.
    registerCommonEvent();
    loadUrl(m_rootUrl);
    m_context.services.startOutsideProbe(m_view);
    m_pageStatus = new ZQPageStatusController(*this, m_context.route, m_context.user);
    viewDidLoad();
}

void ZQMainWebViewController::observeNotifications() {
    ZQNotificationCenter& center = m_context.notifications;
    center.addObserver(QLatin1String(ZQNotificationNames::MacWebReload), this,
                       [this](const ZQNotification&) { refresh(); });
    center.addObserver(QLatin1String(ZQNotificationNames::MainWebLoadHome), this,
                       [this](const ZQNotification&) {
                           const QString home = m_context.route.homeUrl();
                           if (!home.isEmpty())
                               loadUrl(home);
                       });
    center.addObserver(QLatin1String(ZQNotificationNames::TraceTime), this,
                       [this](const ZQNotification&) { onTraceTime(); });
}

void ZQMainWebViewController::checkPermissions() {
    struct Statuses {
        std::optional<ZQPermissions::Status> camera;
        std::optional<ZQPermissions::Status> microphone;
    };
    // Shared by both request handlers, so it lives until the last of them is gone. An empty
    // optional means that no answer has come yet, which differs from every status.
    auto statuses = std::make_shared<Statuses>();
    auto camera = ZQAVMediaPermission::create(ZQPermissions::Camera);
    auto microphone = ZQAVMediaPermission::create(ZQPermissions::Microphone);
    if (!camera || !microphone)
        return;
    QPointer<ZQMainWebViewController> self(this);
    // Runs after each answer and goes on only when both are there, in whichever order they come.
    // If the camera is denied first, the call returns; when the microphone is then granted,
    // confirmPermissonOf gets true and false.
    auto maybeConfirm = [self, statuses] {
        if (!statuses->camera || !statuses->microphone)
            return;
        const bool cameraDenied = *statuses->camera == ZQPermissions::Denied;
        const bool microphoneDenied = *statuses->microphone == ZQPermissions::Denied;
        ZQMainThread::post(self, [self, cameraDenied, microphoneDenied] {
            if (self)
                self->confirmPermissonOf(cameraDenied, microphoneDenied);
        });
    };
    camera->requestAccessWithHandler(
        [statuses, maybeConfirm](ZQPermissions::Status status, ZQPermissions::Type) {
            statuses->camera = status;
            maybeConfirm();
        });
    microphone->requestAccessWithHandler(
        [statuses, maybeConfirm](ZQPermissions::Status status, ZQPermissions::Type) {
            statuses->microphone = status;
            maybeConfirm();
        });
}

void ZQMainWebViewController::initWebView() {
    // A repeated call replaces the view; the old one is disconnected first so that its end is not
    // taken for an event of the new page.
    if (m_view) {
        m_view->disconnect(this);
        delete m_view;
    }
    m_view = new QWebEngineView(this);
    // The page is a child of the view, so deleting the view deletes the page with it.
    m_page = new ZQMainWebPage(m_profile, m_view);
    m_view->setPage(m_page);
    layout()->addWidget(m_view);

    ZQBrowserSetup::applyUserAgent(m_profile);
    m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    ZQBrowserSetup::setUpDeveloperTools(m_view, m_page);
    // Installed before any load, so that the first document gets it too.
    installCookieScript();

    // The bridge's filter keeps a reference to the settings, so they must outlive the bridge,
    // which is a child of the view.
    const ZQSettings& settings = m_context.settings;
    m_bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        m_page, [&settings](const QUrl& shown) { return settings.isPlatformHost(shown); }, m_view);
    m_bridge->setWebViewDelegate(this);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &ZQMainWebViewController::onLoadingChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        m_webTmpTitle = title;
        onTitleOrUrlChanged();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        m_webTmpUrl = url;
        // The frame noting is attached to profiles in ZQBrowserProfile::make, and this container
        // may run on the default profile instead, so platform origins are noted here as well.
        // Noting an origin twice changes nothing.
        if (m_context.settings.isPlatformHost(url))
            ZQBrowserProfile::noteOrigin(m_profile, url);
        // The engine commits a page's own "about:blank" without asking for a
        // decision: undo it as the policy would have cancelled it, by going to
        // the page of the current state again.
        if (url.toString() == QLatin1String("about:blank") && !m_policy.topUrl().isEmpty()) {
            QPointer<ZQMainWebViewController> self(this);
            // The load is posted rather than started inside the engine's signal. The address is
            // tested again because the page may have moved on by then.
            ZQMainThread::post(this, [self] {
                if (self && self->m_page->url().toString() == QLatin1String("about:blank"))
                    self->startLoad(QUrl(self->m_policy.topUrl()));
            });
            return;
        }
        onTitleOrUrlChanged();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { onWebViewTerminate(); });
}

void ZQMainWebViewController::installCookieScript() {
    ZQBrowserSetup::installCookieScript(m_page, QLatin1String(MainCookieScriptName), injectCookieScript(),
                                        m_context.settings.platformHosts(), false);
}

void ZQMainWebViewController::registerJSEvent(const ZQJSEventClass& cls, ZQJSEventCenter::Callback callback) {
    ZQJSEventCenter::registerOn(m_bridge, cls, std::move(callback));
}

void ZQMainWebViewController::registerCommonEvent() {
    QPointer<ZQMainWebViewController> self(this);
    // This handler captures the user defaults by reference and not the container, so the defaults
    // must outlive the handler.
    registerJSEvent(ZQJSEventClass::of<ZQAppBaseDataEvent>(),
                    [&userDefaults = m_context.user.userDefaults()](const ZQJSBridgeEventPtr& event) {
                        ZQJSEventAnswer::answer(*event, ZQAppBaseDataEvent::appBaseData(userDefaults));
                    });
    registerJSEvent(ZQJSEventClass::of<ZQJSOpenUrlEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        // The cast relies on the registration above: the events handed to this callback are of the
        // class it was registered with.
        const auto* open = static_cast<const ZQJSOpenUrlEvent*>(event.get());
        if (!self)
            return;
        // "browser" hands the address to openBrowser and "app" loads it in this container; other
        // types are ignored.
        if (open->type == QLatin1String("browser"))
            self->openBrowser(open->url);
        else if (open->type == QLatin1String("app"))
            self->loadUrl(open->url);
    });
    registerJSEvent(ZQJSEventClass::of<ZQJSExitApplicationEvent>(), [self](const ZQJSBridgeEventPtr&) {
        if (self)
            self->exitApplication();
    });
    registerJSEvent(ZQJSEventClass::of<ZQNativeSupportAllEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        // The names are read at the time of the call, so handlers registered after this one are
        // listed too.
        if (self && self->m_bridge)
            ZQJSEventAnswer::answer(*event,
                                    ZQNativeSupportAllEvent::supportAllEvents(self->m_bridge->eventNames()));
    });
    registerJSEvent(ZQJSEventClass::of<ZQJSExitClassroomEvent>(), [this](const ZQJSBridgeEventPtr& event) {
        if (!event->handler)
            return;
        // The page gets the flag as the number 1 or 0, and the classroom key is left out
        // altogether when there is no ID.
        QJsonObject answer{{QStringLiteral("isFromClassroom"), isBackFromClassroom() ? 1 : 0}};
        if (!currentClassroomID().isEmpty())
            answer.insert(QStringLiteral("currentClassroomID"), currentClassroomID());
        ZQJSEventAnswer::answer(*event, answer);
        weakUpgradeChecked();
    });
}

void ZQMainWebViewController::loadUrl(const QString& text) {
    if (text.isEmpty())
        return;
    // Strict parsing rejects what is still malformed after the escaping instead of repairing it;
    // such text is dropped without a load.
    QUrl url = QUrl::fromEncoded(percentEncodeForQuery(text), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return;
    // An empty answer means that the route has no replacement, and the address is loaded as it is.
    const QUrl rewritten = m_context.route.switchedUrl(url);
    if (!rewritten.isEmpty())
        url = rewritten;
    loadSwitchedUrl(url);
}

void ZQMainWebViewController::loadSwitchedUrl(const QUrl& url) {
    if (m_inDecision) {
        // The engine is inside its navigation decision: start the load after it.
        QPointer<ZQMainWebViewController> self(this);
        ZQMainThread::post(this, [self, url] {
            if (self)
                self->startLoad(url);
        });
        return;
    }
    startLoad(url);
}

void ZQMainWebViewController::startLoad(const QUrl& url) {
    if (!m_page)
        return;
    m_loadTimedOut = false;
    // The serial ties the timer to its own load. If load 1 is followed by load 2 before the
    // timeout, the first timer wakes with 1, finds 2 and returns, so it cannot stop the newer
    // load.
    const int serial = ++m_loadSerial;
    m_page->load(url);
    QPointer<ZQMainWebViewController> self(this);
    m_context.timers.start(this, LoadTimeoutMs, false, [self, serial] {
        if (!self || !self->m_page || serial != self->m_loadSerial || !self->m_page->isLoading())
            return;
        // Set before the stop, because onLoadingChanged sees only a stopped load and tells a
        // timeout from a cancel by this flag.
        self->m_loadTimedOut = true;
        self->m_page->triggerAction(QWebEnginePage::Stop);
    });
}

void ZQMainWebViewController::refresh() {
    if (!m_page) {
        loadUrl(m_rootUrl);
        return;
    }
    m_page->triggerAction(QWebEnginePage::Stop);
    // With an empty address nothing has been shown yet, so there is nothing to reload and the root
    // address is loaded.
    if (!m_page->url().isEmpty())
        m_page->triggerAction(QWebEnginePage::Reload);
    else
        loadUrl(m_rootUrl);
}

bool ZQMainWebViewController::isWebLogin() const {
    return m_context.user.isWebLogin();
}

QString ZQMainWebViewController::trainingSiteHost() const {
    return m_context.settings.value(QLatin1String(ZQSettings::TrainingSiteHost)).trimmed();
}

QUrl ZQMainWebViewController::switchedUrl(const QUrl& url) {
    return m_context.route.switchedUrl(url);
}

void ZQMainWebViewController::setHomeUrl(const QString& url) {
    m_context.route.setHomeUrl(url);
}

std::optional<bool> ZQMainWebViewController::decidePolicyForNavigationAction(
    ZQWebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    Q_UNUSED(page)
    ZQNavigationAction action;
    action.url = url;
    action.isMainFrame = isMainFrame;
    // Only back/forward and reload are told apart; links, forms, typed addresses and redirects
    // keep the action's default type.
    if (type == QWebEnginePage::NavigationTypeBackForward)
        action.type = ZQNavigationAction::Type::BackForward;
    else if (type == QWebEnginePage::NavigationTypeReload)
        action.type = ZQNavigationAction::Type::Reload;
    // While the flag is set, loadSwitchedUrl posts the loads that the policy asks for. The old
    // value is put back rather than false, so that a nested decision does not end the outer one
    // early.
    const bool wasInDecision = m_inDecision;
    m_inDecision = true;
    const bool allow = m_policy.decide(action);
    m_inDecision = wasInDecision;
    return allow;
}

// The successful end of a load. It clears the error state and, after a back navigation, reloads
// the page.
void ZQMainWebViewController::didFinishNavigation(ZQWebPage* page) {
    Q_UNUSED(page)
    // The read of the navigation's decision ran in the page being left: one
    // of another host sees none of the home page's cookies, and one that goes
    // before it answers never answers. The home page itself is read once it
    // has loaded.
    if (m_policy.isHomePage())
        getUserInfoFromCookie();
    if (ZQBaseState* state = m_policy.topState())
        state->onSetActive();
    const QUrl url = m_page ? m_page->url() : QUrl();
    didLoadFinish(url, std::nullopt);
    backForReload();
    // Called after each finished navigation, so leaving the activity page passes false.
    showAds(url.path() == QLatin1String("/studentclient/activity.html"));
    Q_EMIT loadEnded(url, false);
}

void ZQMainWebViewController::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    // Successes are handled in didFinishNavigation; only stopped and failed loads go on from here.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
        info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        return;
    // Read and cleared in one step, so that a timeout counts for one ended load only. After a
    // timeout the status is "stopped" but the flag is true, so the cancel branch is passed over
    // and the load is reported as failed with TimedOutErrorCode.
    const bool timedOut = std::exchange(m_loadTimedOut, false);
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && !timedOut) {
        // A cancelled load is no error; a cancelled back navigation reloads.
        backForReload();
        return;
    }
    // A failed back navigation must not leave the flag set, or the next load to finish would be
    // reloaded for it.
    m_policy.setNavigationTypeBack(false);
    LoadError error;
    error.code = timedOut ? TimedOutErrorCode : info.errorCode();
    error.description = timedOut ? QStringLiteral("timed out") : info.errorString();
    qCInfo(lcContainer).noquote() << "load failed:" << error.code << error.description;
    const QUrl url = m_page ? m_page->url() : info.url();
    didLoadFinish(url, error);
    Q_EMIT loadEnded(url, true);
}

// Keeps the outcome in m_webHasError, which onTitleOrUrlChanged also reads, and passes it to the
// page status, which does not exist until ensureViewLoaded has made it.
void ZQMainWebViewController::didLoadFinish(const QUrl& url, const std::optional<LoadError>& error) {
    Q_UNUSED(url)
    m_webHasError = error.has_value();
    if (m_pageStatus)
        m_pageStatus->didLoadFinish(m_webHasError);
}

// The panel runs on the container's profile and so shares its cookies and storage. It is a child
// of the container, laid over its whole area as it is at this moment, and gets its address and
// token before its view loads.
ZQMindflashViewController* ZQMainWebViewController::presentTrainingPanel(const QString& url) {
    auto* panel = new ZQMindflashViewController(m_context.notifications, m_context.user, m_profile, this);
    panel->setUrl(url);
    panel->setToken(m_context.user.authToken());
    panel->setGeometry(rect());
    panel->ensureViewLoaded();
    panel->raise();
    panel->show();
    return panel;
}

void ZQMainWebViewController::backForReload() {
    if (!m_policy.isNavigationTypeBack())
        return;
    // Cleared before the reload is scheduled: the reload ends in didFinishNavigation, which calls
    // this method again and would otherwise reload without end.
    m_policy.setNavigationTypeBack(false);
    QPointer<ZQMainWebViewController> self(this);
    m_context.timers.start(this, 100, false, [self] {
        if (self && self->m_page)
            self->m_page->triggerAction(QWebEnginePage::Reload);
    });
}

// An empty title together with an empty address is taken as a sign that the content process has
// ended, unless the last load failed, when a blank page is expected.
void ZQMainWebViewController::onTitleOrUrlChanged() {
    if (m_webTmpTitle.isEmpty() && m_webTmpUrl.isEmpty() && !m_webHasError)
        onWebViewTerminate();
}

void ZQMainWebViewController::onWebViewTerminate() {
    // A load under way will fill the page by itself, so nothing is recorded or started over it.
    if (!m_page || m_page->isLoading())
        return;
    const QVariantMap params{{QStringLiteral("extra"), QVariantMap{{QStringLiteral("errorMessage"),
                                                                    QStringLiteral("WebViewTerminate")}}}};
    qCWarning(lcContainer) << "the page's content process ended";
    m_context.qos.recordQoSEvent(QStringLiteral("APP_ERROR"), QJsonObject::fromVariantMap(params));
    // Goes back to the page of the current state; when the policy has no address, loadUrl returns
    // without loading.
    loadUrl(m_policy.topUrl());
}
