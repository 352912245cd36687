/*
 * Registers the event class for "multiAudio", whose fields are filled by key.
 */
#include "ZQJSMultiAudioEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMultiAudioEvent)
