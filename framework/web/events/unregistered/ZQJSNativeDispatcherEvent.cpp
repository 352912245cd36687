/*
 * Registers the event through which a page asks for the endpoint.
 */
#include "ZQJSNativeDispatcherEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSNativeDispatcherEvent)
