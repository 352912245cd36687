/*
 * Registers the event that reports a student leaving the room.
 */
#include "ZQStudentOutOfClassEvent.h"

ZQ_REGISTER_JS_EVENT(ZQStudentOutOfClassEvent)
