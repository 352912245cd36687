/*
 * Registers "openUrl", decoded from an object into url and type.
 */
#include "ZQJSOpenUrlEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSOpenUrlEvent)
