#pragma once

#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWebEnginePage>

class ZQNotificationCenter;
class ZQQosSink;

// What every page state is given by its container.
struct ZQStateContext {
    ZQQosSink& qos;
    ZQNotificationCenter& notifications;
};

// The native side of one platform page: while current it has its page events
// registered on the bridge. The container keeps exactly one current state.
class ZQBaseState : public QObject {
    Q_OBJECT
public:
    // A state of no browser.
    ZQBaseState(const QString& url, const ZQStateContext& context, QObject* parent = nullptr);
    // The browser page and its bridge are held weakly.
    ZQBaseState(const QString& url, QWebEnginePage* page, ZQWebViewJavascriptBridge* bridge,
                const ZQStateContext& context, QObject* parent = nullptr);

    QString url() const { return m_url; }
    QWebEnginePage* page() const { return m_page; }
    ZQWebViewJavascriptBridge* bridge() const { return m_bridge; }

    // Registers the state's page events (before the page loads): the base the
    // back event "returnToList".
    virtual void onWillSetActive();
    // The page has loaded.
    virtual void onSetActive() {}
    // Removes the state's page events.
    virtual void onKillActive();
    // Gives up what the state keeps of a classroom.
    virtual void leaveClassroom() {}
    virtual bool isClassroom() const { return false; }
    // The classroom id of a classroom page.
    virtual QString roomId() const { return QString(); }
    virtual void windowCloseAction() {}

    // Hands an application QoS record to the QoS sink.
    virtual void recordQoSEvent(const QString& subEvent, const QVariantMap& params);

protected:
    const ZQStateContext& context() const { return m_context; }

    // The page's active exit: back in the browser, or the home page.
    virtual void onBack();

private:
    ZQStateContext m_context;
    QString m_url;
    QPointer<QWebEnginePage> m_page;
    QPointer<ZQWebViewJavascriptBridge> m_bridge;
};
