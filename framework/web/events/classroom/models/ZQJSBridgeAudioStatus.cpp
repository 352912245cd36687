/*
 * Registers the list of audio items as a type for optional fields.
 */
#include "ZQJSBridgeAudioStatus.h"

ZQ_REGISTER_OPTIONAL_FIELD(QList<ZQJSBridgeAudioStatus>)
