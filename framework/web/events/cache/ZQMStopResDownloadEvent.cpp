/*
 * Registers the event class for "stopResDownload", which declares no fields and no coding.
 */
#include "ZQMStopResDownloadEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMStopResDownloadEvent)
