/*
 * Registers the event that carries the login token over the bridge.
 */
#include "ZQMJSLoginEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMJSLoginEvent)
