#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

#include <QJsonArray>
#include <QStringList>

// The list of handlers the client has registered, as a page asks for it.
class ZQNativeSupportAllEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("eventList")
public:
    // One entry per handler name, in the given order.
    static QJsonArray supportAllEvents(const QStringList& names);
};
