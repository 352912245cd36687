/*
 * Builds encoder settings from fixed numbers, choosing between two sets by asking the user object
 * whether it is a teacher. The Agora main stream is filled in field by field and its small stream
 * is a ready JSON text, while both Tencent streams go through one shared builder. Nothing is kept
 * between calls.
 */
#include "ZQVideoEncConfig.h"

#include "session/ZQRoleSource.h"

namespace {

// All three parameters have the same type, so the compiler would accept them in the wrong order:
// resolution code, frames per second, bitrate.
ZQTRTCVideoEncParam tencentParam(qint64 resolution, qint64 fps, qint64 bitrate) {
    ZQTRTCVideoEncParam param;
    param.resMode = ZQTRTCVideoEncParam::Landscape;
    param.videoResolution = resolution;
    param.videoFps = fps;
    param.videoBitrate = bitrate;
    return param;
}

} // namespace

ZQAgoraVideoEncoderConfiguration ZQVideoEncConfig::getVideoEncConfigForAgora(const ZQRoleSource& user) {
    // The role is read once, so size and bitrate come from the same variant.
    const bool teacher = user.isTeacher();
    ZQAgoraVideoEncoderConfiguration config;
    config.degradationPreference = ZQAgoraVideoEncoderConfiguration::MaintainFramerate;
    config.frameRate = 15;
    config.dimensions = teacher ? QSize(400, 300) : QSize(280, 210);
    config.bitrate = teacher ? 300 : 190;
    config.orientationMode = ZQAgoraVideoEncoderConfiguration::Adaptive;
    return config;
}

QString ZQVideoEncConfig::getSmallVideoEncConfigForAgora(const ZQRoleSource& user) {
    return user.isTeacher()
               ? QStringLiteral(
                     R"({"che.video.lowBitRateStreamParameter":{"width":240,"height":180,"frameRate":15,"bitRate":120}})")
               : QStringLiteral(
                     R"({"che.video.lowBitRateStreamParameter":{"width":160,"height":120,"frameRate":15,"bitRate":65}})");
}

ZQTRTCVideoEncParam ZQVideoEncConfig::getVideoEncConfigForTencent(const ZQRoleSource& user) {
    // Resolution codes 58 and 54 are 400 x 300 and 280 x 210.
    return user.isTeacher() ? tencentParam(58, 15, 300) : tencentParam(54, 15, 190);
}

// The student variant runs at 10 frames per second; the other three Tencent presets use 15.
ZQTRTCVideoEncParam ZQVideoEncConfig::getSmallVideoEncConfigForTencent(const ZQRoleSource& user) {
    // Resolution codes 52 and 50 are 240 x 180 and 160 x 120.
    return user.isTeacher() ? tencentParam(52, 15, 120) : tencentParam(50, 10, 65);
}
