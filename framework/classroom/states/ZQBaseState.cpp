/*
 * Does the work shared by the page states: it keeps the view and bridge, ties the page's back
 * event to activeExit, and forwards page events to the event center and records to the QoS sink.
 * The back event works from onWillSetActive until onKillActive, so a subclass that skips either
 * base call breaks that pairing.
 */
#include "ZQBaseState.h"

#include "network/qos/ZQQosSink.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/events/container/ZQJSBackEvent.h"

#include <QJsonObject>
#include <QWebEngineHistory>

// With a null view, page() is null as well, so activeExit on such a state posts the home
// notification.
ZQBaseState::ZQBaseState(const QString& url, const ZQStateContext& context, QObject* parent)
    : ZQBaseState(url, nullptr, nullptr, context, parent) {}

ZQBaseState::ZQBaseState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                         const ZQStateContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_url(url)
    , m_webView(webView)
    , m_bridge(bridge) {}

void ZQBaseState::onWillSetActive() {
    registerJSEvent<ZQJSBackEvent>([this](const std::shared_ptr<ZQJSBackEvent>&) { activeExit(); });
}

void ZQBaseState::onKillActive() {
    unRegisterJSEvent<ZQJSBackEvent>();
}

void ZQBaseState::activeExit() {
    QWebEnginePage* view = page();
    // The history's own back: the page action is not always enabled for a
    // page that the user has not focused.
    if (view && view->history()->canGoBack())
        view->history()->back();
    else
        m_context.notifications.post(QLatin1String(ZQNotificationNames::MainWebLoadHome));
    // Called last, after the navigation was requested, whichever branch ran: ZQClassRoomState
    // overrides it to drop the kept room.
    webPageBack();
}

void ZQBaseState::recordQoSEvent(const QString& subEvent, const QVariantMap& params) {
    m_context.qos.recordQoSEvent(subEvent, QJsonObject::fromVariantMap(params));
}

void ZQBaseState::registerJSEvent(const ZQJSEventClass& cls,
                                  std::function<void(const ZQJSBridgeEventPtr&)> callback) {
    ZQJSEventCenter::registerOn(m_bridge, this, cls, std::move(callback));
}

void ZQBaseState::unRegisterJSEvent(const ZQJSEventClass& cls) {
    ZQJSEventCenter::unRegisterOn(m_bridge, cls);
}

void ZQBaseState::sendJSEvent(const ZQJSBridgeEventPtr& event) {
    ZQJSEventCenter::sendOn(m_bridge, event);
}
