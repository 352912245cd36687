/*
 * Registers the replay's "enterRoom" event, whose line and users are optional.
 */
#include "ZQRJSEnterRoomEvent.h"

ZQ_REGISTER_JS_EVENT(ZQRJSEnterRoomEvent)
