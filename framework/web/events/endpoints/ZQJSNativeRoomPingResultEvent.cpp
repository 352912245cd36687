/*
 * Registers the "nativeRoomPingResult" event, which carries one level text.
 */
#include "ZQJSNativeRoomPingResultEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSNativeRoomPingResultEvent)
