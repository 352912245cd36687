/*
 * Registers "backFromClassroom", whose isFromClassroom number starts at 0.
 */
#include "ZQJSExitClassroomEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSExitClassroomEvent)
