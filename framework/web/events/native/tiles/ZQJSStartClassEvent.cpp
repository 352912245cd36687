/*
 * Registers the "classStart" event, whose flag is false by default.
 */
#include "ZQJSStartClassEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSStartClassEvent)
