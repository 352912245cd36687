#include "ZQJSBridgeOnlineUser.h"
