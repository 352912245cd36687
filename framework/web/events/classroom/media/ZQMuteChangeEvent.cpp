/*
 * Registers the event class for "muteChange", which is written from its fields.
 */
#include "ZQMuteChangeEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMuteChangeEvent)
