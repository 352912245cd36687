/*
 * Registers ZQJSCameraErrorEvent as an event class and adds no behaviour of its own.
 */
#include "ZQJSCameraErrorEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSCameraErrorEvent)
