/*
 * Registers the event class for "startResDownload", which declares no fields and no coding.
 */
#include "ZQMStartResDownloadEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMStartResDownloadEvent)
