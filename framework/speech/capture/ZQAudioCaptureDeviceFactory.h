#pragma once

#include "ZQAudioCaptureDevice.h"

#include <functional>
#include <memory>

// Makes the microphone of the media module (ZQQtAudioCaptureDevice there).
class ZQAudioCaptureDeviceFactory {
public:
    static constexpr char PartName[] = "speech-capture";

    // Makes a device for the system's default input each time it is called;
    // the media module is opened at the first call. Without the module the
    // device is that of a machine without audio input: it does not open.
    static std::function<std::unique_ptr<ZQAudioCaptureDevice>()> systemDefault();

    virtual ~ZQAudioCaptureDeviceFactory() = default;

    // A device for the system's default input at the time of `open`.
    virtual std::unique_ptr<ZQAudioCaptureDevice> makeDefaultInput() = 0;
};
