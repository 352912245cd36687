#include "ZQJSBridgeAudioIndicator.h"
