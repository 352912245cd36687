#include "ZQJSBridgeUserStatus.h"
