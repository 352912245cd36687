/*
 * Registers the "showChineseCmd" event, which declares no fields of its own.
 */
#include "ZQJSShowChineseCmdEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSShowChineseCmdEvent)
