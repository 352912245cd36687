/*
 * Registers "cardRoomClient", decoded from an object into the action text.
 */
#include "ZQJSExitApplicationEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSExitApplicationEvent)
