/*
 * Turns the event's parameters into its room model; parameters that are no object are reported and
 * leave roomInfo untouched.
 */
#include "ZQJSEnterNativeRoomEvent.h"

#include "web/events/catalogue/ZQJSEventCoding.h"

ZQ_REGISTER_JS_EVENT(ZQJSEnterNativeRoomEvent)
ZQ_REGISTER_OPTIONAL_FIELD(ZQRoomInfo)

void ZQJSEnterNativeRoomEvent::decodeParams() {
    if (!params.isObject()) {
        ZQJSEventCoding::reportNotAnObject(*this, params);
        return;
    }
    roomInfo = ZQBaseObject::initWithInfo<ZQRoomInfo>(params);
}
