/*
 * Registers "returnToList", an event that declares no fields of its own.
 */
#include "ZQJSBackEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSBackEvent)
