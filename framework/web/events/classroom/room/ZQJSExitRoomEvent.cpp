/*
 * Registers "exitRoom" as a bridge event whose uid is encoded by model.
 */
#include "ZQJSExitRoomEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSExitRoomEvent)
