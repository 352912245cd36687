/*
 * Holds two independent maps keyed by wire name: one finds the class for a name, the other finds
 * the listener an event is passed to. Registering a class is not needed for its events to be
 * dispatched, since dispatch asks the event itself for its key.
 */
#include "ZQJSBridgeEventManager.h"

ZQJSBridgeEventManager& ZQJSBridgeEventManager::sharedInstance() {
    static ZQJSBridgeEventManager instance;
    return instance;
}

void ZQJSBridgeEventManager::registerEvent(const ZQJSEventClass& cls, const QString& name) {
    if (cls.className.isEmpty() || name.isEmpty())
        return;
    // A later class under the same name replaces the earlier one.
    m_classes.insert(name, cls);
}

void ZQJSBridgeEventManager::registerEvent(const ZQJSEventClass& cls) { registerEvent(cls, eventKeyForClass(cls)); }

// A class name missing from the class table is ignored without notice.
void ZQJSBridgeEventManager::registerEventName(const QString& className) {
    if (const auto cls = ZQJSEventClass::named(className))
        registerEvent(*cls);
}

QString ZQJSBridgeEventManager::eventKeyForClassName(const QString& className) {
    if (className.isEmpty())
        return QString();
    // A name that is no event class answers itself.
    const auto cls = ZQJSEventClass::named(className);
    return cls ? cls->eventKey : className;
}

QString ZQJSBridgeEventManager::eventKeyForClass(const std::optional<ZQJSEventClass>& cls) {
    return cls ? cls->eventKey : QString();
}

void ZQJSBridgeEventManager::onEvent(const QString& className, Listener listener) {
    // Because an unknown name answers itself, a listener can also be added under a wire name
    // directly. A second listener for the same key replaces the first.
    const QString key = eventKeyForClassName(className);
    if (!key.isEmpty())
        m_listeners.insert(key, std::move(listener));
}

std::optional<ZQJSEventClass> ZQJSBridgeEventManager::eventForName(const QString& name) const {
    const auto it = m_classes.constFind(name);
    if (it == m_classes.constEnd())
        return std::nullopt;
    return it.value();
}

void ZQJSBridgeEventManager::dispatchEvent(const ZQJSBridgeEventPtr& event) const {
    if (!event)
        return;
    // The key comes from the event's class; its eventName field plays no part here.
    const QString key = event->classEventKey();
    if (key.isEmpty())
        return;
    const auto it = m_listeners.constFind(key);
    // Calling an empty std::function would throw, so an empty listener counts as none.
    if (it != m_listeners.constEnd() && it.value())
        it.value()(event);
}
