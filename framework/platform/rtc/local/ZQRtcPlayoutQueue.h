#pragma once

#include "ZQRtcCatchUp.h"

#include <QVector>
#include <cstddef>
#include <deque>

// The sound of one remote user waiting for the engine's audio tick, which
// plays one frame of it per tick. Frames come at the sender's pace with the
// network's jitter; what a burst leaves waiting is worked off (ZQRtcCatchUp).
class ZQRtcPlayoutQueue {
public:
    // More than this many frames waiting, and the oldest goes.
    static constexpr std::size_t MaxFrames = 6;

    void push(QVector<qint16> frame);
    // The sound of this tick; empty when nothing came in time.
    QVector<qint16> take();
    void clear();

    std::size_t size() const { return m_frames.size(); }

private:
    std::deque<QVector<qint16>> m_frames;
    ZQRtcCatchUp m_catchUp;
};
