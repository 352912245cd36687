#pragma once

#include "ZQJSBridgeEvent.h"

#include <QObject>
#include <QPointer>
#include <functional>

#include "ZQWebViewJavascriptBridge.h"

// Registers event classes as bridge handlers and sends events to the page.
// The static forms are the shared rules that containers and page states use on
// their own bridges.
class ZQJSEventCenter {
public:
    using Callback = std::function<void(const ZQJSBridgeEventPtr&)>;

    // Keeps the bridge only when it is a ZQWebViewJavascriptBridge; otherwise
    // every operation does nothing.
    explicit ZQJSEventCenter(QObject* bridge);
    virtual ~ZQJSEventCenter() = default;

    ZQWebViewJavascriptBridge* bridge() const { return m_bridge; }

    void registerJSEvent(const ZQJSEventClass& cls, Callback callback);
    template <class T> void registerJSEvent(std::function<void(const std::shared_ptr<T>&)> callback) {
        registerJSEvent(ZQJSEventClass::of<T>(), [callback](const ZQJSBridgeEventPtr& event) {
            callback(std::static_pointer_cast<T>(event));
        });
    }
    void unRegisterJSEvent(const ZQJSEventClass& cls);
    template <class T> void unRegisterJSEvent() { unRegisterJSEvent(ZQJSEventClass::of<T>()); }

    // Returns at once; the event is sent on the main thread.
    virtual void sendJSEvent(const ZQJSBridgeEventPtr& event);

    static void registerOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls, Callback callback);
    static void unRegisterOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls);
    static void sendOn(ZQWebViewJavascriptBridge* bridge, const ZQJSBridgeEventPtr& event);

private:
    QPointer<ZQWebViewJavascriptBridge> m_bridge;
};
