#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QWebEnginePage>

// The native side of one platform page: while current it has its page events
// registered on the bridge. The container keeps exactly one current state.
class ZQBaseState : public QObject {
    Q_OBJECT
public:
    explicit ZQBaseState(const QString& url, QObject* parent = nullptr)
        : QObject(parent)
        , m_url(url) {}
    // The browser page and its bridge are held weakly.
    ZQBaseState(const QString& url, QWebEnginePage* page, ZQWebViewJavascriptBridge* bridge,
                QObject* parent = nullptr);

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

    // Hands an application QoS record to the QoS manager.
    virtual void recordQoSEvent(const QString& subEvent, const QVariantMap& params);

    // Where application QoS records of page states go until the QoS manager
    // is wired in; the default only logs the sub-event.
    using QosRecorder = std::function<void(const QString& subEvent, const QVariantMap& params)>;
    static void setQosRecorder(QosRecorder recorder);

protected:
    // The page's active exit: back in the browser, or the home page.
    virtual void onBack();

private:
    QString m_url;
    QPointer<QWebEnginePage> m_page;
    QPointer<ZQWebViewJavascriptBridge> m_bridge;
};
