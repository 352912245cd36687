/*
 * Registers the "renderVideo" event, which carries a list of user ids.
 */
#include "ZQJSRenderVideoEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSRenderVideoEvent)
