#pragma once

#include <QCameraDevice>
#include <QString>

// The system's video capture devices, asked afresh on every call; indexes
// refer to the list at the time of the call, so a camera unplugged in between
// gives no device.
class ZQCameraDeviceInfo {
public:
    static int captureDeviceCount();
    // A null device when the index or id matches none.
    static QCameraDevice captureDeviceForIndex(int index);
    static QCameraDevice captureDeviceForUniqueId(const QString& uniqueId);
    static QString deviceNameForIndex(int index);
    static QString deviceUniqueIdForIndex(int index);
    static QString deviceNameForUniqueId(const QString& uniqueId);
    // 1 front or unspecified, 0 back, -1 otherwise (no device among them).
    static int deviceIsFrontFacingForIndex(int index);
    static int frontFacingValue(const QCameraDevice& device);
};
