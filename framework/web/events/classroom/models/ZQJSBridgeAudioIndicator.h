#pragma once

#include "model/ZQBaseObject.h"

// One speaker of a volume report: the user (0 for the own user in the device
// test) and the engine's volume level.
class ZQJSBridgeAudioIndicator : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 volume MEMBER volume)
public:
    quint64 uid = 0;
    quint64 volume = 0;
};
