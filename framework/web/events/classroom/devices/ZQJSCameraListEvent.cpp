/*
 * Registers the event class for "cameraList", a request without fields.
 */
#include "ZQJSCameraListEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSCameraListEvent)
