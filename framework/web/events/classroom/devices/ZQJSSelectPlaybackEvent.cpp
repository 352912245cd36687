/*
 * Registers the event class for "selectPlayback", whose device id is filled by key.
 */
#include "ZQJSSelectPlaybackEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSelectPlaybackEvent)
