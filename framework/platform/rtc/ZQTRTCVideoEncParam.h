#pragma once

#include <QtGlobal>

// The video encoder settings the Tencent TRTC engine takes, for the main or the
// small stream.
struct ZQTRTCVideoEncParam {
    enum ResolutionMode : qint64 { Landscape = 0, Portrait = 1 };

    qint64 videoResolution = 0; // the engine's resolution code
    ResolutionMode resMode = Landscape;
    qint64 videoFps = 0;     // frames per second
    qint64 videoBitrate = 0; // kbit/s
};
