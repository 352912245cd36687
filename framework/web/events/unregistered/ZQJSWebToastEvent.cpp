/*
 * Registers the event that sends a page its toasts as a list.
 */
#include "ZQJSWebToastEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSWebToastEvent)
