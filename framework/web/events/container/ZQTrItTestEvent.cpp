/*
 * Registers "trITtest", an event that declares no fields of its own.
 */
#include "ZQTrItTestEvent.h"

ZQ_REGISTER_JS_EVENT(ZQTrItTestEvent)
