#include "ZQJanusTransport.h"
#include "ZQQtAudioCaptureDevice.h"
#include "ZQQtAudioFilePlayer.h"
#include "ZQQtMediaDevices.h"
#include "ZQQtRtcLocalMedia.h"
#include "platform/media/ZQMediaModule.h"

#include <cstring>

// The one entry the library resolves when it opens the module: each part by
// the name of its interface. The parts live as long as the process.
extern "C" __attribute__((visibility("default"))) void* tandeo_media_part(const char* name) {
    static ZQQtMediaDevices devices;
    static ZQQtRtcLocalMedia rtcLocal;
    static ZQQtAudioCaptureDeviceFactory speechCapture;
    static ZQQtAudioFilePlayerFactory audioPlayer;
    static ZQJanusTransportFactory rtcTransport;
    if (!name)
        return nullptr;
    if (std::strcmp(name, ZQMediaDevices::PartName) == 0)
        return static_cast<ZQMediaDevices*>(&devices);
    if (std::strcmp(name, ZQRtcLocalMedia::PartName) == 0)
        return static_cast<ZQRtcLocalMedia*>(&rtcLocal);
    if (std::strcmp(name, ZQAudioCaptureDeviceFactory::PartName) == 0)
        return static_cast<ZQAudioCaptureDeviceFactory*>(&speechCapture);
    if (std::strcmp(name, ZQRtcTransportFactory::PartName) == 0)
        return static_cast<ZQRtcTransportFactory*>(&rtcTransport);
    if (std::strcmp(name, ZMKAudioPlayer::PlayerFactory::PartName) == 0)
        return static_cast<ZMKAudioPlayer::PlayerFactory*>(&audioPlayer);
    return nullptr;
}

static_assert(std::is_same_v<decltype(&tandeo_media_part), ZQMediaModule::Entry>);
