#pragma once

#include "platform/rtc/ZQAgoraVideoEncoderConfiguration.h"
#include "platform/rtc/ZQTRTCVideoEncParam.h"

#include <QString>

class ZQRoleSource;

// The video encoder presets: for each engine a main and a small stream, each in
// a teacher and a student variant. Every call builds a new value for the role
// the user has at that moment; a preset already handed to an engine stays.
class ZQVideoEncConfig {
public:
    ZQVideoEncConfig() = delete;

    static ZQAgoraVideoEncoderConfiguration getVideoEncConfigForAgora(const ZQRoleSource& user);
    // The JSON text for the Agora engine's parameter call.
    static QString getSmallVideoEncConfigForAgora(const ZQRoleSource& user);
    static ZQTRTCVideoEncParam getVideoEncConfigForTencent(const ZQRoleSource& user);
    static ZQTRTCVideoEncParam getSmallVideoEncConfigForTencent(const ZQRoleSource& user);
};
