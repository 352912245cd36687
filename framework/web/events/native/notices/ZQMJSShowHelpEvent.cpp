/*
 * Registers the "showHelp" event, which declares no fields of its own.
 */
#include "ZQMJSShowHelpEvent.h"

ZQ_REGISTER_JS_EVENT(ZQMJSShowHelpEvent)
