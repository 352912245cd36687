/*
 * Registers the list of status updates as a type for optional fields.
 */
#include "ZQJSBridgeUserStatus.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeUserStatus>)
