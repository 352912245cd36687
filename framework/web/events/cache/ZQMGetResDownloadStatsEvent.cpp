/*
 * Registers the event class for "getResDownloadStats", which declares no fields and no coding.
 */
#include "ZQMGetResDownloadStatsEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMGetResDownloadStatsEvent)
