/*
 * Registers the event class for "classroomStatusUpdated", whose action is filled by key.
 */
#include "ZQClassroomStatusUpdatedEvent.h"

ZQ_REGISTER_JS_EVENT(ZQClassroomStatusUpdatedEvent)
