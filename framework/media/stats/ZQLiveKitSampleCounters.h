#pragma once

#include <QtGlobal>

// The counts behind the helpers' sampling: one local-video report in three and
// one CPU figure in three are kept, counted across every helper of the
// process. The program keeps one; the helpers touch it on the main thread only.
struct ZQLiveKitSampleCounters {
    quint32 localVideo = 0;
    quint64 cpu = 0;
};
