/*
 * Registers the event class for "getNativeCacheStats", which declares no fields and no coding.
 */
#include "ZQMGetNativeCacheStatsEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMGetNativeCacheStatsEvent)
