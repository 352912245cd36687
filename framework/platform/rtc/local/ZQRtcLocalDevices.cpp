/*
 * Turns the system's devices into the engine's own list, picks a default for each kind, and gives
 * access to the media module's local part. Device ids are converted from UTF-8 in the same way in
 * list() and defaultId(), so that ids from either can be compared.
 */
#include "ZQRtcLocalDevices.h"

#include "platform/media/ZQMediaDevices.h"
#include "platform/media/ZQMediaModule.h"

#include <algorithm>

namespace {

void append(QList<ZQRtc::Device>& devices, const QList<ZQMediaDevice>& found) {
    for (const ZQMediaDevice& device : found)
        devices.append({QString::fromUtf8(device.id), device.description});
}

} // namespace

namespace ZQRtcLocalDevices {

QList<ZQRtc::Device> list(ZQRtc::DeviceKind kind) {
    ZQMediaDevices& system = ZQMediaDevices::system();
    QList<ZQRtc::Device> devices;
    switch (kind) {
    case ZQRtc::DeviceKind::Camera:
        append(devices, system.videoInputs());
        // Added after the real cameras, so the camera list has at least this entry even on a
        // machine without one.
        devices.append({QString::fromLatin1(ZQRtc::TestPatternCameraId), QStringLiteral("Test pattern")});
        break;
    case ZQRtc::DeviceKind::Microphone:
        append(devices, system.audioInputs());
        break;
    case ZQRtc::DeviceKind::Speaker:
        append(devices, system.audioOutputs());
        break;
    }
    return devices;
}

QString defaultId(ZQRtc::DeviceKind kind) {
    ZQMediaDevices& system = ZQMediaDevices::system();
    switch (kind) {
    case ZQRtc::DeviceKind::Camera: {
        const ZQMediaDevice camera = system.defaultVideoInput();
        // The fallback is an id that list() offers too, so contains() accepts it.
        return camera.isNull() ? QString::fromLatin1(ZQRtc::TestPatternCameraId)
                               : QString::fromUtf8(camera.id);
    }
    case ZQRtc::DeviceKind::Microphone:
        return QString::fromUtf8(system.defaultAudioInput().id);
    case ZQRtc::DeviceKind::Speaker:
        return QString::fromUtf8(system.defaultAudioOutput().id);
    }
    return {};
}

bool contains(ZQRtc::DeviceKind kind, const QString& id) {
    // Builds the list anew at each call instead of keeping one from before.
    const QList<ZQRtc::Device> devices = list(kind);
    return std::any_of(devices.cbegin(), devices.cend(), [&](const ZQRtc::Device& d) { return d.id == id; });
}

} // namespace ZQRtcLocalDevices

ZQRtcLocalMedia* ZQRtcLocalMedia::system() {
    // The part is looked up by its type; callers must test the result for null, as ZQRtcAudioClip
    // does.
    return ZQMediaModule::shared().part<ZQRtcLocalMedia>();
}
