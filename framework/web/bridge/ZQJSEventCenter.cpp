/*
 * Translates between raw bridge messages and typed events. An incoming message becomes a new event
 * object that is filled, decoded and passed to the callback; an outgoing event is stamped, encoded
 * and sent on the main thread. The member functions only forward to the static ones with the
 * stored bridge.
 */
#include "ZQJSEventCenter.h"

#include "ZQWebViewJavascriptBridge.h"
#include "platform/threading/ZQMainThread.h"

#include <QDateTime>

ZQJSEventCenter::ZQJSEventCenter(QObject* bridge)
    : m_bridge(qobject_cast<ZQWebViewJavascriptBridge*>(bridge)) {}

void ZQJSEventCenter::registerJSEvent(const ZQJSEventClass& cls, Callback callback) {
    registerOn(m_bridge, cls, std::move(callback));
}

void ZQJSEventCenter::unRegisterJSEvent(const ZQJSEventClass& cls) {
    unRegisterOn(m_bridge, cls);
}

void ZQJSEventCenter::sendJSEvent(const ZQJSBridgeEventPtr& event) {
    sendOn(m_bridge, event);
}

void ZQJSEventCenter::registerOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls,
                                 Callback callback) {
    if (!bridge || !cls.make)
        return;
    bridge->registerHandler(cls.eventKey,
                            [make = cls.make, callback](const QJsonValue& data, const ZQBridgeReply& reply) {
                                ZQJSBridgeEventPtr event = make();
                                event->params = data;
                                event->handler = reply;
                                // Must follow the assignment of params, which it reads, and come
                                // before the callback, which expects the typed fields.
                                event->decodeParams();
                                callback(event);
                            });
}

void ZQJSEventCenter::registerOn(ZQWebViewJavascriptBridge* bridge, const QObject* guard,
                                 const ZQJSEventClass& cls, Callback callback) {
    registerOn(bridge, cls,
               [guard = QPointer<const QObject>(guard),
                callback = std::move(callback)](const ZQJSBridgeEventPtr& event) {
                   if (guard)
                       callback(event);
               });
}

void ZQJSEventCenter::unRegisterOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls) {
    if (bridge)
        bridge->removeHandler(cls.eventKey);
}

void ZQJSEventCenter::sendOn(ZQWebViewJavascriptBridge* bridge, const ZQJSBridgeEventPtr& event) {
    if (!event)
        return;
    // The bridge may be destroyed before the task runs; a null bridge ends at the same test.
    QPointer<ZQWebViewJavascriptBridge> guard(bridge);
    ZQMainThread::run([guard, event] {
        if (!guard)
            return;
        event->timestamp = double(QDateTime::currentMSecsSinceEpoch());
        // Encoding rebuilds params, so it has to come before they are read for the call. The
        // caller's own event object is changed by this.
        event->encodeParams();
        // The page's answer to a sent event is ignored, so nothing waits for it.
        guard->core().callHandlerIgnoringReply(event->eventName, event->params);
    });
}
