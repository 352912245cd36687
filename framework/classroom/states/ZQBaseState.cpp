#include "ZQBaseState.h"

#include "platform/notifications/ZQNotificationCenter.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/container/ZQContainerEvents.h"

#include <QLoggingCategory>
#include <QWebEngineHistory>
#include <QWebEnginePage>

Q_LOGGING_CATEGORY(lcState, "tandeo.state")

namespace {
ZQBaseState::QosRecorder& qosRecorder() {
    static ZQBaseState::QosRecorder recorder;
    return recorder;
}
} // namespace

ZQBaseState::ZQBaseState(const QString& url, QWebEnginePage* page, ZQWebViewJavascriptBridge* bridge,
                         QObject* parent)
    : QObject(parent)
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
        ZQNotificationCenter::defaultCenter().post(QStringLiteral("ZQMainWebLoadHomeNotification"));
}

void ZQBaseState::recordQoSEvent(const QString& subEvent, const QVariantMap& params) {
    if (qosRecorder())
        qosRecorder()(subEvent, params);
    else
        qCInfo(lcState).noquote() << "QoS record" << subEvent;
}

void ZQBaseState::setQosRecorder(QosRecorder recorder) {
    qosRecorder() = std::move(recorder);
}
