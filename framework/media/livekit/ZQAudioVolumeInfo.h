#pragma once

#include <QtGlobal>

// One speaker of an engine's volume report; uid 0 is the own user.
struct ZQAudioVolumeInfo {
    quint64 uid = 0;
    quint64 volume = 0;
};
