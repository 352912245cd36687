/*
 * Registers "restartChooseEpPoint", a request that declares no fields of its own.
 */
#include "ZQJSReChooseEpEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSReChooseEpEvent)
