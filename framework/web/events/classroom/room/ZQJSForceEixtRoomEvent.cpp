/*
 * Registers "forceExitRoom", whose two flags are decoded from an object.
 */
#include "ZQJSForceEixtRoomEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSForceEixtRoomEvent)
