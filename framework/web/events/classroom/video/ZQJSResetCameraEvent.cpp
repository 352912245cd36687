/*
 * Registers "resetCamera", decoded from an object into all, uid and role.
 */
#include "ZQJSResetCameraEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSResetCameraEvent)
