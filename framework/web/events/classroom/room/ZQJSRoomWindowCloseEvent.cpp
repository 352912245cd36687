/*
 * Registers "closeRoomClient", encoded by model without declaring fields of its own.
 */
#include "ZQJSRoomWindowCloseEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSRoomWindowCloseEvent)
