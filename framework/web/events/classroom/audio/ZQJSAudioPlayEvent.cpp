/*
 * Registers the event class for "audioPlay", whose fields are filled by key.
 */
#include "ZQJSAudioPlayEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSAudioPlayEvent)
