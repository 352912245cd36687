/*
 * Registers the "initCard" event, which declares no fields of its own.
 */
#include "ZQJSInitCardEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSInitCardEvent)
