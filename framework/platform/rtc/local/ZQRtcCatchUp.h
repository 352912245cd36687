#pragma once

#include <QVector>
#include <QtGlobal>

// Sound waiting between two clocks (a sound card and the engine's audio
// tick, or a sender and a receiver) takes one frame's worth per tick. A
// burst, or ticks lost while the machine was busy, leaves more waiting than
// the ticks ever work off, and each frame of it adds to the delay for the
// rest of the call. This watches what is left to spare at each tick: when at
// least a whole frame was always to spare for a while, it is delay that
// nothing needs, and the caller plays two frames in the time of one, the
// first faded into the second, so that the sound stays whole. What is to
// spare only now and then is jitter and stays.
class ZQRtcCatchUp {
public:
    // Ticks over which a frame must always have been to spare: half a second
    // of the engine's 20 ms frames.
    static constexpr int WatchTicks = 25;

    // Notes what is waiting beyond this tick's frame, in the caller's unit;
    // true when a frame of it should go now.
    bool spare(qsizetype beyond, qsizetype frame);
    void reset();

    // The two frames in the time of the first: it starts as `first`, which
    // goes on from what was played before, and ends as `second`, which what
    // follows goes on from.
    static QVector<qint16> fade(QVector<qint16> first, const QVector<qint16>& second);

private:
    qsizetype m_fewest = -1;
    int m_ticks = 0;
};
