/*
 * Registers "resizeCamera", whose parameters are decoded as a list into users.
 */
#include "ZQJSResizeEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSResizeEvent)
