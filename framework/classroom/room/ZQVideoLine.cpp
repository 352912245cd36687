/*
 * Passes the media line type to the optional-field registration macro.
 */
#include "ZQVideoLine.h"

ZQ_REGISTER_OPTIONAL_FIELD(ZQVideoLine)
