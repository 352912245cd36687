/*
 * Registers the "lockVideo" event, whose two flags share one JSON key.
 */
#include "ZQJSLockVideoEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSLockVideoEvent)
