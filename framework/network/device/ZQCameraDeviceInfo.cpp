/*
 * Looks up cameras by index or unique id in a freshly fetched list and derives names, ids and
 * facing from the device found. A failed lookup passes a null device on to those helpers instead
 * of an error. Since the list is not kept, an id is the steadier handle when cameras come and go.
 */
#include "ZQCameraDeviceInfo.h"

int ZQCameraDeviceInfo::captureDeviceCount() {
    return int(ZQMediaDevices::system().videoInputs().size());
}

ZQMediaDevice ZQCameraDeviceInfo::captureDeviceForIndex(int index) {
    const QList<ZQMediaDevice> devices = ZQMediaDevices::system().videoInputs();
    // Negative and too large indexes both give the null device.
    return index >= 0 && index < devices.size() ? devices.at(index) : ZQMediaDevice();
}

ZQMediaDevice ZQCameraDeviceInfo::captureDeviceForUniqueId(const QString& uniqueId) {
    const QList<ZQMediaDevice> devices = ZQMediaDevices::system().videoInputs();
    for (const ZQMediaDevice& device : devices) {
        // Ids are compared as decoded UTF-8, the same form deviceUniqueIdForIndex hands out, so
        // its result can be passed back here.
        if (QString::fromUtf8(device.id) == uniqueId)
            return device;
    }
    return {};
}

QString ZQCameraDeviceInfo::deviceNameForIndex(int index) {
    return captureDeviceForIndex(index).description;
}

QString ZQCameraDeviceInfo::deviceUniqueIdForIndex(int index) {
    return QString::fromUtf8(captureDeviceForIndex(index).id);
}

QString ZQCameraDeviceInfo::deviceNameForUniqueId(const QString& uniqueId) {
    return captureDeviceForUniqueId(uniqueId).description;
}

ZQCameraDeviceInfo::Facing ZQCameraDeviceInfo::deviceIsFrontFacingForIndex(int index) {
    return frontFacingValue(captureDeviceForIndex(index));
}

ZQCameraDeviceInfo::Facing ZQCameraDeviceInfo::frontFacingValue(const ZQMediaDevice& device) {
    // Must precede the switch, or a null device of unspecified position would count as front
    // facing.
    if (device.isNull())
        return NoDevice;
    switch (device.position) {
    case ZQMediaDevice::FrontFace:
    case ZQMediaDevice::UnspecifiedPosition:
        return FrontFacing;
    case ZQMediaDevice::BackFace:
        return BackFacing;
    }
    return NoDevice;
}
