/*
 * Registers ZQJSSelectMicrophoneEvent as an event class and adds no behaviour of its own.
 */
#include "ZQJSSelectMicrophoneEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSelectMicrophoneEvent)
