/*
 * Registers the "timeReplayJump" event, which carries a position and a length.
 */
#include "ZQRJSTimeJumpEvent.h"

ZQ_REGISTER_JS_EVENT(ZQRJSTimeJumpEvent)
