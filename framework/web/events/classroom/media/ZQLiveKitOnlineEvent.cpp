/*
 * Registers the event class for "clientOnlineUsers", whose params are its object field.
 */
#include "ZQLiveKitOnlineEvent.h"

ZQ_REGISTER_JS_EVENT(ZQLiveKitOnlineEvent)
