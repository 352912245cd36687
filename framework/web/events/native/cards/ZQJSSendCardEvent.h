#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QJsonArray>

// Reward cards given: one item per user, {"uid", "cardId", "totalPoint",
// "cardList": [{"id", "count"}]}.
class ZQJSSendCardEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("sendCard")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QJsonArray data MEMBER data)
public:
    QJsonArray data;
};
