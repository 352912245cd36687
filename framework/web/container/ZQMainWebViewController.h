#pragma once

#include "ZQMainWebServices.h"
#include "ZQNavigationPolicy.h"
#include "classroom-window/ZQMathViewController.h"
#include "platform/threading/ZQTimerSource.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebNavigationDelegate.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <optional>

class QWebEngineLoadingInfo;
class ZQMainWebPage;
class ZQMindflashViewController;
class ZQNotificationCenter;
class ZQPageStatusController;
class ZQQosSink;
class ZQSettings;
class ZQLocalWebServerManager;
class ZQSwitchRoute;
class ZQUserManager;
class ZQWebDataHelper;
class ZQWebViewJavascriptBridge;
struct ZQClassRoomServices;
struct ZQPreClassTestContext;

// What the main web container is given.
struct ZQMainWebContext {
    ZQUserManager& user;
    ZQSwitchRoute& route;
    ZQNotificationCenter& notifications;
    ZQQosSink& qos;
    const ZQSettings& settings;
    ZQMainWebServices& services;
    // Handed on to the page states.
    const ZQPreClassTestContext& preClassTest;
    // What the web classroom's page states use.
    ZQClassRoomServices& classroom;
    // The web-cache index, which the view load makes sure is running, and
    // the local server of cached courseware.
    ZQWebDataHelper& webData;
    ZQLocalWebServerManager& localServer;
    // The page load's time-out and the reload after a cancelled back navigation.
    ZQTimerSource& timers = ZQTimerSource::system();
};

// The container of the platform's pages: the embedded browser with the
// program's user agent and page bridge, the events every page may send, the
// cookie login, the probes, the line check and the page state that its
// navigation policy picks for each navigation.
class ZQMainWebViewController : public QWidget, public ZQNavigationHost, public ZQWebNavigationDelegate {
    Q_OBJECT
public:
    // A load error: code -999 is a cancelled load, -1001 a timed-out one.
    struct LoadError {
        int code = 0;
        QString description;
    };
    static constexpr int CancelledErrorCode = -999;
    static constexpr int TimedOutErrorCode = -1001;
    static constexpr int LoadTimeoutMs = 30000;

    // Without a profile the browser uses the default one, which keeps nothing
    // on disk; the program hands in its persistent profile (ZQBrowserProfile).
    ZQMainWebViewController(const QString& rootUrl, const ZQMainWebContext& context,
                            QWebEngineProfile* profile = nullptr, QWidget* parent = nullptr);
    ~ZQMainWebViewController() override;

    // Builds the browser, registers the common events and loads the start
    // page; runs once, on first show at the latest.
    void ensureViewLoaded();

    QString rootUrl() const { return m_rootUrl; }
    QWebEngineView* webView() const { return m_view; }
    ZQMainWebPage* page() const { return m_page; }
    ZQWebViewJavascriptBridge* jsBridge() const { return m_bridge; }
    ZQBaseState* topState() const { return m_policy.topState(); }
    QString topUrl() const { return m_policy.topUrl(); }
    ZQNavigationPolicy& policy() { return m_policy; }

    // Escapes the text for a URL query, moves it onto the current line and loads it.
    void loadUrl(const QString& url);
    void refresh();
    void registerJSEvent(const ZQJSEventClass& cls, ZQJSEventCenter::Callback callback);

    // Logs out a page login; the completion runs once the browser is cleared
    // and the route reset.
    void activeLogout(std::function<void()> completion);
    void activeLogin(const QString& token);
    void getUserInfoFromCookie() override;
    // Logs in with the last "kez-token" of a cookie text.
    void readCookie(const QString& cookie);
    // The "kez-token" value of a cookie text: the text after the piece's first
    // "=", percent-decoded; none when no piece matches or an escape is malformed.
    static std::optional<QString> tokenFromCookie(const QString& cookie);

    // The local server of cached courseware: starts it; starts it or, when it
    // runs, has the native classroom window add its local-server script;
    // has that window remove the script.
    void startHttpServer();
    void configStartHttpServer();
    void configStopHttpServer();
    // Sends the event to the page as "outOfTheClassroom", expecting no reply;
    // without an event, reloads the page.
    void outOfClassroomToRefreshWithJSBridgeEvent(const ZQJSBridgeEventPtr& event);

    void userBackFromWebClassroom() override { m_isBackFromWebRoom = true; }
    void userBackFromNativeClassroom(const QString& classroomId);
    bool isBackFromClassroom() const { return m_isBackFromWebRoom || m_isBackFromNativeRoom; }
    void weakUpgradeChecked();
    QString currentClassroomID() const { return m_policy.currentClassroomID(); }

    void outsidePollingRun() override;
    void insidePollingRun() override;

    using DnsCallback = std::function<void(const QString& advice, qint64 line)>;
    void checkDNSStatus(DnsCallback callback);
    QString adviseString(qint64 code) const;
    bool switchLineIfNeed();
    qint64 indexOfBestLine() const { return m_indexOfBestLine; }
    bool webHasError() const { return m_webHasError; }
    // The overlay over the browser that shows the error page after a failed
    // load; made with the browser.
    ZQPageStatusController* pageStatus() const { return m_pageStatus; }

    // The native classroom window, made by the factory; without one a native
    // classroom page opens nothing.
    void setMathViewControllerFactory(ZQMathViewControllerFactory factory) {
        m_mathFactory = std::move(factory);
    }
    ZQMathViewController* mathViewController() const { return m_mathWidget ? m_mathController : nullptr; }

    // ZQNavigationHost
    bool isWebLogin() const override;
    void activeLogout() override { activeLogout(nullptr); }
    QUrl switchedUrl(const QUrl& url) override;
    void loadSwitchedUrl(const QUrl& url) override;
    void setHomeUrl(const QString& url) override;
    bool hasNativeClassroom() const override { return mathViewController() != nullptr; }
    void showNativeRoom(const QString& url) override;
    QString trainingSiteHost() const override;
    std::unique_ptr<ZQBaseState> makeState(ZQStateKind kind, const QString& url, bool isReload) override;

    // ZQWebNavigationDelegate
    std::optional<bool> decidePolicyForNavigationAction(ZQWebPage* page, const QUrl& url,
                                                        QWebEnginePage::NavigationType type,
                                                        bool isMainFrame) override;
    void didFinishNavigation(ZQWebPage* page) override;

Q_SIGNALS:
    // Every load that ended, with or without an error.
    void loadEnded(const QUrl& url, bool failed);

protected:
    const ZQMainWebContext& context() const { return m_context; }

    // Hooks the desktop containers fill in.
    virtual void confirmPermissonOf(bool cameraDenied, bool microphoneDenied) {
        Q_UNUSED(cameraDenied)
        Q_UNUSED(microphoneDenied)
    }
    virtual void exitApplication() {}
    virtual void openBrowser(const QString& url) { Q_UNUSED(url) }
    // A start-of-document script for platform pages; none here.
    virtual QString injectCookieScript() const { return QString(); }
    // Removes the profile's website data, the platform pages' storage
    // included; once it is gone resets the route, then completes.
    virtual void clearWebView(std::function<void()> completion);
    // The origins whose storage logging out clears.
    QList<QUrl> platformOrigins() const;
    // The device-test state; none here.
    virtual std::unique_ptr<ZQBaseState> makeItTestState(const QString& url) {
        Q_UNUSED(url)
        return nullptr;
    }
    virtual void showAds(bool show) { Q_UNUSED(show) }
    virtual void showNativeReplay(const QString& url) { Q_UNUSED(url) }
    virtual void showCapacityAlertIfNeed() {}
    // Marks the error and shows the error page for a failure, the browser otherwise.
    virtual void didLoadFinish(const QUrl& url, const std::optional<LoadError>& error);

    // The page states' share of the context.
    ZQStateContext stateContext() const;
    // Runs last when the view has loaded: browser, events, start page and probe are there.
    virtual void viewDidLoad() {}
    // Registers the events every page may send; overrides add theirs after these.
    virtual void registerCommonEvent();

    // The native classroom window for the page, made by the factory (or the
    // placeholder) and kept as the open one; none when the factory makes none.
    ZQMathViewController* makeMathViewController(const QString& url);
    // The open native classroom window has gone: forgets it and notes the return.
    void nativeClassroomDismissed(const QString& classroomId);
    void startOutsideProbe();
    void stopOutsideProbe();

    // Lays the training-site panel for the page over the container, with the
    // login token for its exit report: what a container that shows the
    // training site does in showMacMindFlash.
    ZQMindflashViewController* presentTrainingPanel(const QString& url);

    // Installs the start-of-document script so that it runs only in the main
    // frame of platform pages.
    void installCookieScript();

    void showEvent(QShowEvent* event) override;

private:
    void checkPermissions();
    void initWebView();
    void observeNotifications();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void backForReload();
    void onTitleOrUrlChanged();
    void onWebViewTerminate();
    void onTraceTime();
    void startLoad(const QUrl& url);

    QString m_rootUrl;
    ZQMainWebContext m_context;
    QPointer<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    ZQMainWebPage* m_page = nullptr;
    ZQWebViewJavascriptBridge* m_bridge = nullptr;
    ZQNavigationPolicy m_policy;
    bool m_viewLoaded = false;
    bool m_inDecision = false;

    QString m_webTmpTitle;
    QUrl m_webTmpUrl;
    bool m_webHasError = false;
    bool m_loadTimedOut = false;
    int m_loadSerial = 0;

    ZQMainWebServices::DnsRestart m_dnsRestart;
    qint64 m_indexOfBestLine = -1;

    bool m_isBackFromWebRoom = false;
    bool m_isBackFromNativeRoom = false;

    ZQPageStatusController* m_pageStatus = nullptr;

    ZQMathViewControllerFactory m_mathFactory;
    ZQMathViewController* m_mathController = nullptr;
    QPointer<QWidget> m_mathWidget;
};
