#pragma once

#include "ZQJSBridgeEvent.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

// A process-wide registry of event classes by wire name, with one listener per
// wire name.
class ZQJSBridgeEventManager {
public:
    using Listener = std::function<void(const ZQJSBridgeEventPtr&)>;

    static ZQJSBridgeEventManager& sharedInstance();

    void registerEvent(const ZQJSEventClass& cls, const QString& name);
    void registerEvent(const ZQJSEventClass& cls);
    void registerEventName(const QString& className);

    // Nothing for an unknown class name; the wire name of the class otherwise.
    static QString eventKeyForClassName(const QString& className);
    static QString eventKeyForClass(const std::optional<ZQJSEventClass>& cls);

    void onEvent(const QString& className, Listener listener);
    std::optional<ZQJSEventClass> eventForName(const QString& name) const;
    QStringList registeredEventNames() const { return m_classes.keys(); }
    void dispatchEvent(const ZQJSBridgeEventPtr& event) const;

private:
    QHash<QString, ZQJSEventClass> m_classes;
    QHash<QString, Listener> m_listeners;
};
