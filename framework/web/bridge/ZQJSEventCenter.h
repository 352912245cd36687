#pragma once

#include "ZQJSBridgeEvent.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>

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

    template <class T> using TypedCallback = std::function<void(const std::shared_ptr<T>&)>;

    void registerJSEvent(const ZQJSEventClass& cls, Callback callback);
    template <class T> void registerJSEvent(TypedCallback<T> callback) {
        registerJSEvent(ZQJSEventClass::of<T>(), typed<T>(std::move(callback)));
    }
    // As above, while the guard lives: a message that comes after it is gone
    // reaches nothing and is not answered.
    template <class T> void registerJSEvent(const QObject* guard, TypedCallback<T> callback) {
        registerOn<T>(m_bridge, guard, std::move(callback));
    }
    void unRegisterJSEvent(const ZQJSEventClass& cls);
    template <class T> void unRegisterJSEvent() { unRegisterJSEvent(ZQJSEventClass::of<T>()); }

    // Returns at once; the event is sent on the main thread.
    virtual void sendJSEvent(const ZQJSBridgeEventPtr& event);

    static void registerOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls, Callback callback);
    static void registerOn(ZQWebViewJavascriptBridge* bridge, const QObject* guard, const ZQJSEventClass& cls,
                           Callback callback);
    template <class T>
    static void registerOn(ZQWebViewJavascriptBridge* bridge, const QObject* guard,
                           TypedCallback<T> callback) {
        registerOn(bridge, guard, ZQJSEventClass::of<T>(), typed<T>(std::move(callback)));
    }
    static void unRegisterOn(ZQWebViewJavascriptBridge* bridge, const ZQJSEventClass& cls);
    static void sendOn(ZQWebViewJavascriptBridge* bridge, const ZQJSBridgeEventPtr& event);

private:
    // The centre makes each event of the registered class itself, so the
    // downcast cannot miss.
    template <class T> static Callback typed(TypedCallback<T> callback) {
        static_assert(std::is_base_of_v<ZQJSBridgeEvent, T>);
        return [callback = std::move(callback)](const ZQJSBridgeEventPtr& event) {
            callback(std::static_pointer_cast<T>(event));
        };
    }

    QPointer<ZQWebViewJavascriptBridge> m_bridge;
};
