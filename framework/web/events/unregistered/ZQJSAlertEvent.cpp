/*
 * Registers the "alert" event; its fields are in the header.
 */
#include "ZQJSAlertEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSAlertEvent)
