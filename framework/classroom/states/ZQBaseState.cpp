#include "ZQBaseState.h"

#include "network/qos/ZQQosSink.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/container/ZQJSBackEvent.h"

#include <QJsonObject>
#include <QWebEngineHistory>
#include <QWebEnginePage>

ZQBaseState::ZQBaseState(const QString& url, const ZQStateContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_url(url) {}

ZQBaseState::ZQBaseState(const QString& url, QWebEnginePage* page, ZQWebViewJavascriptBridge* bridge,
                         const ZQStateContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_url(url)
    , m_page(page)
    , m_bridge(bridge) {}

void ZQBaseState::onWillSetActive() {
    if (!m_bridge)
        return;
    QPointer<ZQBaseState> self(this);
    ZQJSEventCenter::registerOn(m_bridge, ZQJSEventClass::of<ZQJSBackEvent>(),
                                [self](const ZQJSBridgeEventPtr&) {
                                    if (self)
                                        self->onBack();
                                });
}

void ZQBaseState::onKillActive() {
    if (m_bridge)
        ZQJSEventCenter::unRegisterOn(m_bridge, ZQJSEventClass::of<ZQJSBackEvent>());
}

void ZQBaseState::onBack() {
    if (m_page && m_page->history()->canGoBack())
        m_page->triggerAction(QWebEnginePage::Back);
    else
        m_context.notifications.post(QLatin1String(ZQNotificationNames::MainWebLoadHome));
}

void ZQBaseState::recordQoSEvent(const QString& subEvent, const QVariantMap& params) {
    m_context.qos.recordQoSEvent(subEvent, QJsonObject::fromVariantMap(params));
}
