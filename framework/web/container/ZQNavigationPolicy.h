#pragma once

#include "classroom/states/ZQBaseState.h"

#include <QMutex>
#include <QString>
#include <QUrl>
#include <memory>

// The page states a navigation can make.
enum class ZQStateKind { StudentHome, ClassPreTest, ClassRoom, ItTest, Base };

struct ZQNavigationAction {
    enum class Type { Other, BackForward, Reload };
    QUrl url;
    bool isMainFrame = true;
    Type type = Type::Other;
};

// What the navigation policy needs of its container.
class ZQNavigationHost {
public:
    virtual ~ZQNavigationHost() = default;

    virtual void webViewWillLoadUrl(const QUrl& url) { Q_UNUSED(url) }
    virtual bool isWebLogin() const = 0;
    virtual void activeLogout() = 0;
    // A rewrite of the URL for the current line, or an empty URL.
    virtual QUrl switchedUrl(const QUrl& url) = 0;
    // Sends the page to a URL exactly as given, through the browser's own API.
    virtual void loadSwitchedUrl(const QUrl& url) = 0;
    virtual void outsidePollingRun() = 0;
    virtual void insidePollingRun() = 0;
    virtual void getUserInfoFromCookie() = 0;
    virtual void setHomeUrl(const QString& url) = 0;
    virtual void userBackFromWebClassroom() = 0;
    virtual bool hasNativeClassroom() const = 0;
    virtual void showNativeRoom(const QString& url) = 0;
    // Makes a page state; the device-test kind may give none.
    virtual std::unique_ptr<ZQBaseState> makeState(ZQStateKind kind, const QString& url, bool isReload) = 0;
    virtual void showMacMindFlash(const QString& url) { Q_UNUSED(url) }
    virtual QString trainingSiteHost() const { return QString(); }
    virtual void scaleForUrl(const QUrl& url) { Q_UNUSED(url) }
};

// The one decision every navigation of the main container passes: allow or
// cancel, catch the URLs the client handles itself, read the login cookie on
// home pages and switch the page state.
class ZQNavigationPolicy {
public:
    explicit ZQNavigationPolicy(ZQNavigationHost* host)
        : m_host(host) {}

    // True allows the navigation.
    bool decide(const ZQNavigationAction& action);

    static bool needItTest(const QString& path);
    static bool isClassroomUrl(const QString& absoluteUrl);
    // The first "nativeType" query item read as a flag.
    static bool nativeFlag(const QUrl& url);
    // A text read as a flag: optional blanks, a sign and zeros, then Y, T or 1-9.
    static bool boolValue(const QString& text);

    ZQBaseState* topState() const { return m_topState.get(); }
    QString topUrl() const { return m_topUrl; }
    bool isNavigationTypeBack() const { return m_isNavigationTypeBack; }
    void setNavigationTypeBack(bool back) { m_isNavigationTypeBack = back; }
    bool userRefresh() const { return m_userRefresh; }
    void setUserRefresh(bool refresh) { m_userRefresh = refresh; }
    QString currentClassroomID() const { return m_currentClassroomID; }
    void setCurrentClassroomID(const QString& id) { m_currentClassroomID = id; }
    // The last navigation that made a page state went to a home page, whose
    // login cookie is read.
    bool isHomePage() const { return m_homePage; }

private:
    void rememberHome(const QString& url);

    ZQNavigationHost* m_host;
    std::unique_ptr<ZQBaseState> m_topState;
    QString m_topUrl;
    bool m_isNavigationTypeBack = false;
    bool m_userRefresh = false;
    bool m_homePage = false;
    QString m_currentClassroomID;
    // Makes the test for an open native classroom and its presentation one step.
    QMutex m_lock;
};
