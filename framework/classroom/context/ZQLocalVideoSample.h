#pragma once

#include <QtGlobal>

// One statistics report of the own video as it leaves.
struct ZQLocalVideoSample {
    quint64 sentBr = 0; // bitrate
    quint64 sentFr = 0; // frame rate
};
