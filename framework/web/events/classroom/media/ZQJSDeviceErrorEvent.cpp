/*
 * Registers the event class for "error", which is written from its fields.
 */
#include "ZQJSDeviceErrorEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSDeviceErrorEvent)
