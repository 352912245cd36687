/*
 * Registers the "loading" event, which carries one action text.
 */
#include "ZQJSLoadingEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSLoadingEvent)
