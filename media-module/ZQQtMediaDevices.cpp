/*
 * Lists the system's microphones, speakers and cameras, names the default of each, and reports
 * changes to the audio ones, translating Qt's device classes into ZQMediaDevice.
 */
#include "ZQQtMediaDevices.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

namespace {

ZQMediaDevice describe(const QAudioDevice& device) {
    return {device.description(), device.id()};
}

ZQMediaDevice describe(const QCameraDevice& device) {
    ZQMediaDevice described{device.description(), device.id()};
    switch (device.position()) {
    case QCameraDevice::UnspecifiedPosition:
        described.position = ZQMediaDevice::UnspecifiedPosition;
        break;
    case QCameraDevice::BackFace:
        described.position = ZQMediaDevice::BackFace;
        break;
    case QCameraDevice::FrontFace:
        described.position = ZQMediaDevice::FrontFace;
        break;
    }
    return described;
}

// The element type picks the matching describe() overload, so audio devices and cameras share this
// loop.
template <class Device> QList<ZQMediaDevice> describeAll(const QList<Device>& devices) {
    QList<ZQMediaDevice> described;
    for (const Device& device : devices)
        described << describe(device);
    return described;
}

} // namespace

QList<ZQMediaDevice> ZQQtMediaDevices::audioInputs() {
    return describeAll(QMediaDevices::audioInputs());
}

QList<ZQMediaDevice> ZQQtMediaDevices::audioOutputs() {
    return describeAll(QMediaDevices::audioOutputs());
}

QList<ZQMediaDevice> ZQQtMediaDevices::videoInputs() {
    return describeAll(QMediaDevices::videoInputs());
}

// Without any input Qt gives a null device, and the description and id come back empty.
ZQMediaDevice ZQQtMediaDevices::defaultAudioInput() {
    return describe(QMediaDevices::defaultAudioInput());
}

ZQMediaDevice ZQQtMediaDevices::defaultAudioOutput() {
    return describe(QMediaDevices::defaultAudioOutput());
}

ZQMediaDevice ZQQtMediaDevices::defaultVideoInput() {
    return describe(QMediaDevices::defaultVideoInput());
}

// The watch belongs to parent and ends with it, or earlier if the returned object is deleted.
// Inputs and outputs signal separately, so plugging in one headset can call changed twice. Cameras
// are not watched.
QObject* ZQQtMediaDevices::watchAudioDevices(QObject* parent, std::function<void()> changed) {
    auto* watch = new QMediaDevices(parent);
    QObject::connect(watch, &QMediaDevices::audioInputsChanged, parent, changed);
    QObject::connect(watch, &QMediaDevices::audioOutputsChanged, parent, changed);
    return watch;
}
