#include "ZQJSBridgeFrame.h"
