#include "ZQLiveKitEvent.h"
