/*
 * Registers "enterRoomSuccess" as a bridge event, encoded from the model's properties.
 */
#include "ZQJSEnterRoomSuccessEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSEnterRoomSuccessEvent)
