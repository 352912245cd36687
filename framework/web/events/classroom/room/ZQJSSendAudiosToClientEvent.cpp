/*
 * Registers "sendAudiosToClient", whose parameters are decoded as a list into audioList.
 */
#include "ZQJSSendAudiosToClientEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSSendAudiosToClientEvent)
