/*
 * Registers the event class for "setVolume", whose fields are filled by key.
 */
#include "ZQJSSetVoumeEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSetVoumeEvent)
