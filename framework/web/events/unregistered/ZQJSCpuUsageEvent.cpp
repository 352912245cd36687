/*
 * Registers the "equipmentLoad" event, which carries two optional readings.
 */
#include "ZQJSCpuUsageEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSCpuUsageEvent)
