/*
 * Registers "bigScaleList", decoded from an object into the list of suffixes.
 */
#include "ZQJSBigScaleListEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSBigScaleListEvent)
