/*
 * Registers the event that tells a page about a logout.
 */
#include "ZQMJSLogoutEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMJSLogoutEvent)
