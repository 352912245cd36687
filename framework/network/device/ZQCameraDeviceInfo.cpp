#include "ZQCameraDeviceInfo.h"

#include <QMediaDevices>

int ZQCameraDeviceInfo::captureDeviceCount() {
    return int(QMediaDevices::videoInputs().size());
}

QCameraDevice ZQCameraDeviceInfo::captureDeviceForIndex(int index) {
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    return index >= 0 && index < devices.size() ? devices.at(index) : QCameraDevice();
}

QCameraDevice ZQCameraDeviceInfo::captureDeviceForUniqueId(const QString& uniqueId) {
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice& device : devices) {
        if (QString::fromUtf8(device.id()) == uniqueId)
            return device;
    }
    return {};
}

QString ZQCameraDeviceInfo::deviceNameForIndex(int index) {
    return captureDeviceForIndex(index).description();
}

QString ZQCameraDeviceInfo::deviceUniqueIdForIndex(int index) {
    return QString::fromUtf8(captureDeviceForIndex(index).id());
}

QString ZQCameraDeviceInfo::deviceNameForUniqueId(const QString& uniqueId) {
    return captureDeviceForUniqueId(uniqueId).description();
}

ZQCameraDeviceInfo::Facing ZQCameraDeviceInfo::deviceIsFrontFacingForIndex(int index) {
    return frontFacingValue(captureDeviceForIndex(index));
}

ZQCameraDeviceInfo::Facing ZQCameraDeviceInfo::frontFacingValue(const QCameraDevice& device) {
    if (device.isNull())
        return NoDevice;
    switch (device.position()) {
    case QCameraDevice::FrontFace:
    case QCameraDevice::UnspecifiedPosition:
        return FrontFacing;
    case QCameraDevice::BackFace:
        return BackFacing;
    }
    return NoDevice;
}
