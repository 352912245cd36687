/*
 * Registers the event through which a loaded page gives its name.
 */
#include "ZQJSPageReadyEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSPageReadyEvent)
