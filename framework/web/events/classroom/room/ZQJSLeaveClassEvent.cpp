/*
 * Registers "leaveRoom", an event that declares no fields of its own.
 */
#include "ZQJSLeaveClassEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSLeaveClassEvent)
