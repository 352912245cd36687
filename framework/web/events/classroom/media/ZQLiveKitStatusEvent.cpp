/*
 * Registers the event class for "agoraNetworkQuality", which is written from its field.
 */
#include "ZQLiveKitStatusEvent.h"

ZQ_REGISTER_JS_EVENT(ZQLiveKitStatusEvent)
