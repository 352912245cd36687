/*
 * Registers the media line as a type for optional fields.
 */
#include "ZQJSVideoLine.h"

ZQ_REGISTER_OPTIONAL_FIELD(ZQJSVideoLine)
