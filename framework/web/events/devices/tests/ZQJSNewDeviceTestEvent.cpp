/*
 * Registers the "newTestDevice" event; its fields are in the header.
 */
#include "ZQJSNewDeviceTestEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSNewDeviceTestEvent)
