/*
 * Registers the event class for "mixAudio", whose fields are filled by key.
 */
#include "ZQJSMixAudioEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMixAudioEvent)
