/*
 * Registers the event class for "microphoneError", which is written from its fields.
 */
#include "ZQJSMicrophoneErrorEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMicrophoneErrorEvent)
