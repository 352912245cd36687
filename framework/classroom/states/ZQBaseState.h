#pragma once

#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

class ZQNotificationCenter;
class ZQQosSink;
struct ZQPreClassTestContext;

// What every page state is given by its container.
struct ZQStateContext {
    ZQQosSink& qos;
    ZQNotificationCenter& notifications;
    // What the pre-class test and the room information are made with.
    const ZQPreClassTestContext& preClassTest;
};

// The native side of one platform page. The container keeps exactly one
// current state and calls it at fixed moments of the page's life; from
// onWillSetActive to onKillActive its page events are registered on the bridge.
// Used unchanged it is the state of every page without a native side of its
// own, and gives the page its back event "returnToList".
//
// The container is a state's only strong holder: whatever a state registers or
// hands out holds it weakly, so a message that arrives after the state was
// replaced reaches nothing and is not answered.
class ZQBaseState : public QObject {
    Q_OBJECT
public:
    // A state of no browser.
    ZQBaseState(const QString& url, const ZQStateContext& context, QObject* parent = nullptr);
    // The browser view and its bridge are held weakly, never owned.
    ZQBaseState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                const ZQStateContext& context, QObject* parent = nullptr);

    // The absolute URL of the page the state was made for.
    QString url() const { return m_url; }
    QWebEngineView* webView() const { return m_webView; }
    // The view's page, while there is one.
    QWebEnginePage* page() const { return m_webView ? m_webView->page() : nullptr; }
    ZQWebViewJavascriptBridge* bridge() const { return m_bridge; }

    // Runs after every active exit; nothing here.
    virtual void webPageBack() {}
    // Registers the state's page events before the page loads: here the back
    // event "returnToList". Subclasses call the base first.
    virtual void onWillSetActive();
    // The page has loaded. Subclasses call the base first.
    virtual void onSetActive() {}
    // The page failed to load; nothing here.
    virtual void onSetFailed(const QString& error) { Q_UNUSED(error) }
    // Removes the state's page events. Subclasses call the base first.
    virtual void onKillActive();
    virtual bool isClassroom() const { return false; }
    // Gives up what the state keeps of a classroom.
    virtual void leaveClassroom() {}
    // The classroom id of a classroom page.
    virtual QString roomId() const { return QString(); }
    // The user closes the window while the state is a classroom.
    virtual void windowCloseAction() {}

    // Back one page when the view has history, else the home page
    // ("ZQMainWebLoadHomeNotification"); then webPageBack.
    void activeExit();

    // Hands an application QoS record to the QoS sink; nothing is recorded
    // while nobody is logged in.
    virtual void recordQoSEvent(const QString& subEvent, const QVariantMap& params);

    // Registers the event class's page event: every message of its name becomes
    // a new event (data as received, the page's reply, decoded) handed to the
    // callback while this state lives. A name has one handler: a later
    // registration replaces it.
    void registerJSEvent(const ZQJSEventClass& cls, std::function<void(const ZQJSBridgeEventPtr&)> callback);
    template <class T> void registerJSEvent(ZQJSEventCenter::TypedCallback<T> callback) {
        ZQJSEventCenter::registerOn<T>(m_bridge, this, std::move(callback));
    }
    // Removes the event class's page event; the bridge stops listing its name.
    void unRegisterJSEvent(const ZQJSEventClass& cls);
    template <class T> void unRegisterJSEvent() { unRegisterJSEvent(ZQJSEventClass::of<T>()); }
    // Sends a native event under its eventName, from any thread: on the main
    // thread it is stamped with the time in milliseconds, encoded and handed
    // to the page, whose answer is ignored.
    void sendJSEvent(const ZQJSBridgeEventPtr& event);

protected:
    const ZQStateContext& context() const { return m_context; }

private:
    ZQStateContext m_context;
    QString m_url;
    QPointer<QWebEngineView> m_webView;
    QPointer<ZQWebViewJavascriptBridge> m_bridge;
};
