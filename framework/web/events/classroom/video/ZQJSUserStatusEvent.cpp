/*
 * Registers "userStatusUpdated", whose parameters are decoded as a list into userStatusList.
 */
#include "ZQJSUserStatusEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSUserStatusEvent)
