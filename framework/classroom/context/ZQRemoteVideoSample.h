#pragma once

#include <QtGlobal>

// One statistics report of a remote user's video as it arrives here.
struct ZQRemoteVideoSample {
    quint64 delay = 0;
    quint64 receivedBitrate = 0;
    quint64 receivedFrameRate = 0;
};
