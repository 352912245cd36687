/*
 * Registers the event class for "muteRemoteAudio", which is decoded from an array.
 */
#include "ZQJSMuteRemoteAudioEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMuteRemoteAudioEvent)
