/*
 * Registers the event class for "playbackList", a request without fields.
 */
#include "ZQJSPlaybackListEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSPlaybackListEvent)
