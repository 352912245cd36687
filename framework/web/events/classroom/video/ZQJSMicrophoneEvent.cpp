/*
 * Registers "microphone", whose parameters are decoded as a list into microphoneList.
 */
#include "ZQJSMicrophoneEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSMicrophoneEvent)
