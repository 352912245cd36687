/*
 * Registers the event class for "indicateAudio", which is written as an array.
 */
#include "ZQJSIndicateAudioEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSIndicateAudioEvent)
