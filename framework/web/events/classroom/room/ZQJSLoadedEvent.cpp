/*
 * Registers "pageReady", so the page's load notice has an event type.
 */
#include "ZQJSLoadedEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSLoadedEvent)
