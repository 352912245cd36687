/*
 * Registers the event class for "microphoneList", a request without fields.
 */
#include "ZQJSMicrophoneListEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMicrophoneListEvent)
