/*
 * Registers ZQJSReplayTimeStartEvent with the bridge; no other code is here.
 */
#include "ZQJSReplayTimeStartEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSReplayTimeStartEvent)
