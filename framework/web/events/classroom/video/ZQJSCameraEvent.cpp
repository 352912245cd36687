/*
 * Registers "camera", whose parameters are decoded as a list into cameraStatusList.
 */
#include "ZQJSCameraEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSCameraEvent)
