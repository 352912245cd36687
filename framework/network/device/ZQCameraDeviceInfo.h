#pragma once

#include "platform/media/ZQMediaDevices.h"

#include <QString>

// The system's video capture devices, asked afresh on every call; indexes
// refer to the list at the time of the call, so a camera unplugged in between
// gives no device.
class ZQCameraDeviceInfo {
public:
    // Which way a camera looks; one of unspecified position counts as front
    // facing.
    enum Facing : int { NoDevice = -1, BackFacing = 0, FrontFacing = 1 };

    static int captureDeviceCount();
    // A null device when the index or id matches none.
    static ZQMediaDevice captureDeviceForIndex(int index);
    static ZQMediaDevice captureDeviceForUniqueId(const QString& uniqueId);
    static QString deviceNameForIndex(int index);
    static QString deviceUniqueIdForIndex(int index);
    static QString deviceNameForUniqueId(const QString& uniqueId);
    static Facing deviceIsFrontFacingForIndex(int index);
    static Facing frontFacingValue(const ZQMediaDevice& device);
};
