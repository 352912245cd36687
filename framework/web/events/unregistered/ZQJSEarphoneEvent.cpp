/*
 * Registers the "headsetNoConnection" event, which declares no fields of its own.
 */
#include "ZQJSEarphoneEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSEarphoneEvent)
