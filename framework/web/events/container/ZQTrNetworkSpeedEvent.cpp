/*
 * Registers "networkSpeed", an event that declares no fields of its own.
 */
#include "ZQTrNetworkSpeedEvent.h"

ZQ_REGISTER_JS_EVENT(ZQTrNetworkSpeedEvent)
