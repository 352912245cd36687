/*
 * Registers the "playBySignal" event, which carries a position in milliseconds.
 */
#include "ZQJSPlayContinuousEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSPlayContinuousEvent)
