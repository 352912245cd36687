/*
 * Registers the "stageCount" event, which declares no fields of its own.
 */
#include "ZQStageCountEvent.h"

ZQ_REGISTER_JS_EVENT(ZQStageCountEvent)
