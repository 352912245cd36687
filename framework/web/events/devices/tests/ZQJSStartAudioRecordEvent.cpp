/*
 * Registers the "startAudioRecord" event, which carries a single status number.
 */
#include "ZQJSStartAudioRecordEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSStartAudioRecordEvent)
