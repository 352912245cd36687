#pragma once

#include "ZQTimeslotReminder.h"
#include "ui/ZQScreenArea.h"
#include "web/container/ZQMainWebViewController.h"

#include <QStringList>

class QSettings;
class ZQClassroomContext;
class ZQJSIMEvent;
class ZQLocationManager;
class ZQRequestManager;
class ZQRoleSource;
class ZQWorkspace;

// What the desktop containers are given besides the main container's context.
struct ZQMacWebContext {
    ZQClassroomContext& classroom;
    const ZQLocationManager& location;
    ZQRequestManager& sender;
    QSettings& userDefaults;
    ZQWorkspace& workspace;
    // The screen area the window is sized in.
    ZQScreenAreaSource screenArea = ZQScreenArea::standard;
    ZQTimeslotReminder::Times reminderTimes = {};
};

// The web container as it runs in a desktop window. Its role is fixed when it
// is made. It sizes the window for each page (a classroom takes the whole
// visible screen, other pages 4:3 or, for the pages of the wide list, 16:9),
// tells the user when the camera or the microphone is not allowed, opens links
// in the user's browser, writes the login cookie into a browser it builds
// while a page login holds, answers four more page events, picks the
// device-test state by role, lays the training panel over the window, answers
// whether the window may close and, for a teacher, runs the stand-by reminder.
class ZQMacWebViewController : public ZQMainWebViewController, protected ZQTimeslotReminder::Host {
    Q_OBJECT
public:
    enum class Role { Student, Teacher };

    // A teacher's container marks the user a teacher.
    ZQMacWebViewController(const QString& rootUrl, Role role, const ZQMainWebContext& context,
                           const ZQMacWebContext& desktop, QWebEngineProfile* profile = nullptr,
                           QWidget* parent = nullptr);
    ~ZQMacWebViewController() override;

    // The path fragments of the teacher's wide pages, in order.
    static QStringList teacherScaleArray();
    QStringList scaleArray() const { return m_scaleArray; }
    void setScaleArray(const QStringList& suffixes) { m_scaleArray = suffixes; }
    bool closeTandeoByForce() const { return m_closeTandeoByForce; }

    // Sizes the window for the page.
    void scaleForUrl(const QUrl& url) override;
    // The window's content at the ratio within the visible screen area, centred.
    void adjustWindowFrameWithRadio(double ratio);
    // The window's content over the whole visible screen area, centred; that size.
    QSize adjustWindowFrameForClassRoom();

    // The permission notice: none when nothing is missing.
    static QString permissionMessage(const ZQRoleSource& role, bool cameraMissing, bool microphoneMissing);
    void showPrivacy();
    void resetRouteIfNeed();
    void onMacToolResetNotification();

    void handleIMEvent(const ZQJSIMEvent& event);
    void handleTrItTestEvent(const ZQJSBridgeEventPtr& event);
    void handleTrNetworkSpeedEvent(const ZQJSBridgeEventPtr& event);
    // The "speed" text of the speed test ("12.34Mbps") as the single-precision number the page gets.
    static double networkSpeedNumber(const QString& speed);
    // The IM link as a URL: characters that may not stand in a URL are escaped, reserved ones kept.
    static QUrl imUrl(const QString& text);

    // Whether the window may close now: after the page's quit, or outside a
    // web classroom; in one the page state acts and the window stays.
    virtual bool closeWindowIfNeeded();

    void showMacMindFlash(const QString& url) override;
    void webViewWillLoadUrl(const QUrl& url) override;

    ZQTimeslotReminder& timeslotReminder() { return m_reminder; }
    void showCheckAlertWithStartTime(double startTimeMs) override;

protected:
    const ZQMacWebContext& desktop() const { return m_desktop; }

    void viewDidLoad() override;
    void registerCommonEvent() override;
    void confirmPermissonOf(bool cameraMissing, bool microphoneMissing) override;
    // While a page login holds: the login cookies "kez-type" and "kez-token".
    QString injectCookieScript() const override;
    void openBrowser(const QString& url) override;
    void exitApplication() override;
    std::unique_ptr<ZQBaseState> makeItTestState(const QString& url) override;
    void resizeEvent(QResizeEvent* event) override;

    // ZQTimeslotReminder::Host
    QWidget* promptParent() override { return this; }
    QWebEngineView* promptBrowser() override { return webView(); }

private:
    // Web links only: in the named browser when it is installed, else in the default one.
    void openOutside(const QUrl& link, const char* browser);

    ZQMacWebContext m_desktop;
    QStringList m_scaleArray;
    bool m_closeTandeoByForce = false;
    ZQTimeslotReminder m_reminder;
};
