#include "ZQJSBridgeAudioStatus.h"
