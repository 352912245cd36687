/*
 * Registers the field-less event that reports a page's handlers as ready.
 */
#include "ZQJSRegisterReadyEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSRegisterReadyEvent)
