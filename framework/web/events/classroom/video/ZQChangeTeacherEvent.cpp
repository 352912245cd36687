/*
 * Registers "changeTeacherVideo", whose parameters are decoded as one model into user.
 */
#include "ZQChangeTeacherEvent.h"

ZQ_REGISTER_JS_EVENT(ZQChangeTeacherEvent)
