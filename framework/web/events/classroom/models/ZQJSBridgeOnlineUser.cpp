/*
 * Registers the list of online states as a type for optional fields.
 */
#include "ZQJSBridgeOnlineUser.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeOnlineUser>)
