/*
 * Registers the "sendCard" event, whose items stay raw JSON.
 */
#include "ZQJSSendCardEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSendCardEvent)
