#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// Answering a page message. Nothing answers by itself: the component that
// handles one of the few answered events calls this, at once or when its work
// is done (the event, and with it the page's reply function, is kept until then).
namespace ZQJSEventAnswer {

// The reply envelope of an answer: code and error at their defaults, data the
// answer's JSON text.
ZQJSBridgeResponse response(const QJsonValue& answer);

// Calls the reply function of the message the event came from with the
// envelope; a page that passed no reply function gets nothing.
void answer(const ZQJSBridgeEvent& event, const QJsonValue& answer);

} // namespace ZQJSEventAnswer
