/*
 * Registers the "videoAdjust" event, whose numbers all start at 0.
 */
#include "ZQJSVideoAdjustEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSVideoAdjustEvent)
