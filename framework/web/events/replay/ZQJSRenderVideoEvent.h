#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QList>

// The replay page names the users whose pictures may be shown.
class ZQJSRenderVideoEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("renderVideo")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QList<quint64> data MEMBER data)
public:
    // User ids, sent as numbers or numeric texts; other elements are left out.
    QList<quint64> data;
};
