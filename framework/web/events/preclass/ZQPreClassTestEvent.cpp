/*
 * Registers the "preClassTest" event, which carries user, courseware address and classroom.
 */
#include "ZQPreClassTestEvent.h"

ZQ_REGISTER_JS_EVENT(ZQPreClassTestEvent)
