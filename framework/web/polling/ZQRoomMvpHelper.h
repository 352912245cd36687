#pragma once

#include "ZQPollingManager.h"
#include "ZQPollingTask.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QWebEngineView;
class ZQSwitchRoute;
class ZQUserManager;

// The browser a probe reports on and loads into.
class ZQMvpBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The URL now shown; empty when none.
    virtual QUrl currentUrl() const = 0;
    virtual void loadUrl(const QUrl& url) = 0;
};

// A web engine view as a probe's browser; the view is held weakly.
class ZQWebEngineMvpBrowser : public ZQMvpBrowser {
    Q_OBJECT
public:
    explicit ZQWebEngineMvpBrowser(QWebEngineView* view);
    QUrl currentUrl() const override;
    void loadUrl(const QUrl& url) override;

private:
    QPointer<QWebEngineView> m_view;
};

// Asks both clouds on every tick whether this client should move elsewhere,
// and loads the URL the classroom service names. Main thread only.
class ZQRoomMvpHelper : public ZQPollingTaskDelegate {
    Q_OBJECT
public:
    ~ZQRoomMvpHelper() override;

    // Registers the two keys (the tasks are born paused).
    void ready();
    void start();
    void stop();
    // Removes this probe's own tasks; another probe's tasks under the same keys stay.
    void clean();

    bool running() const { return m_running; }
    QJsonObject mvpInfo() const { return m_mvpInfo; }
    ZQMvpBrowser* webView() const { return m_webView; }

    void taskofDidFinished(const QString& key, const QVariant& result,
                           const std::optional<ZQRequestError>& error) override;

protected:
    ZQRoomMvpHelper(ZQMvpBrowser* webView, QString tencentKey, QString aliKey, QString urlKey,
                    ZQPollingManager& manager, ZQSwitchRoute& route, const ZQUserManager& user,
                    QObject* parent);

    // The URL now shown, or none.
    std::optional<QString> shownUrl() const;
    QJsonValue currentServer() const;
    ZQSwitchRoute& route() const { return m_route; }
    const ZQUserManager& user() const { return m_user; }

private:
    QPointer<ZQMvpBrowser> m_webView;
    QString m_tencentKey;
    QString m_aliKey;
    QString m_urlKey;
    // Weak: the manager may end first.
    QPointer<ZQPollingManager> m_manager;
    ZQSwitchRoute& m_route;
    const ZQUserManager& m_user;
    QJsonObject m_mvpInfo;
    bool m_hasMvpInfo = false;
    bool m_running = false;
};

// Outside classrooms, bound to the top web container's browser.
class ZQRoomOutsideMvpHelper : public ZQRoomMvpHelper {
    Q_OBJECT
public:
    ZQRoomOutsideMvpHelper(ZQMvpBrowser* webView, ZQPollingManager& manager, ZQSwitchRoute& route,
                           const ZQUserManager& user, QObject* parent = nullptr);
    QJsonValue userInfo() const override;
};

// Inside a classroom, bound to the classroom page's or the courseware's browser.
class ZQRoomInsideMvpHelper : public ZQRoomMvpHelper {
    Q_OBJECT
public:
    ZQRoomInsideMvpHelper(ZQMvpBrowser* webView, ZQPollingManager& manager, ZQSwitchRoute& route,
                          const ZQUserManager& user, QObject* parent = nullptr);
    QJsonValue userInfo() const override;
};
