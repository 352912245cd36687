/*
 * Registers the "timeReplayPause" event, encoded from its model for the page.
 */
#include "ZQJSTimeReplayPauseEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSTimeReplayPauseEvent)
