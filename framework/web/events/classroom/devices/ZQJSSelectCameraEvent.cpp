/*
 * Registers the event class for "selectCamera", whose device id is filled by key.
 */
#include "ZQJSSelectCameraEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSelectCameraEvent)
