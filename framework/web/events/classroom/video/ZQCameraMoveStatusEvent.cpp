/*
 * Registers "cameraMoveStatus", decoded from an object into a flag and a message.
 */
#include "ZQCameraMoveStatusEvent.h"

ZQ_REGISTER_JS_EVENT(ZQCameraMoveStatusEvent)
