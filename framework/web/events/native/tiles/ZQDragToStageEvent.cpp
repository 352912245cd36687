/*
 * Registers the "dragUserToStage" event, which carries a user id and role.
 */
#include "ZQDragToStageEvent.h"

ZQ_REGISTER_JS_EVENT(ZQDragToStageEvent)
