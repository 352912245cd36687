/*
 * Registers "updateOnlineUserList", whose parameters are decoded as a list into onlineUserList.
 */
#include "ZQOnlineUserEvent.h"

ZQ_REGISTER_JS_EVENT(ZQOnlineUserEvent)
