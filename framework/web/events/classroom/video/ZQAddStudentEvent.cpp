/*
 * Registers "addStudent", whose parameters are decoded as one model into user.
 */
#include "ZQAddStudentEvent.h"

ZQ_REGISTER_JS_EVENT(ZQAddStudentEvent)
