// Received sound waiting for the engine's audio tick: what a burst leaves
// waiting is worked off without a gap or a click, and jitter is not taken
// for delay.
#include "platform/rtc/local/ZQRtcPlayoutQueue.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kFrame = 960; // 20 ms at 48 kHz

// Frame `index` of one endless 440 Hz tone.
QVector<qint16> toneFrame(int index) {
    QVector<qint16> frame(kFrame);
    for (int i = 0; i < kFrame; ++i)
        frame[i] = qint16(10000 * std::sin(2 * M_PI * 440.0 * (index * kFrame + i) / 48000));
    return frame;
}

// The largest step between neighbouring samples: about 580 for the tone
// itself, thousands where frames were cut together.
int largestStep(const QVector<qint16>& samples) {
    int step = 0;
    for (qsizetype i = 1; i < samples.size(); ++i)
        step = qMax(step, qAbs(int(samples[i]) - int(samples[i - 1])));
    return step;
}

TEST(RtcPlayout, WhatABurstLeftWaitingIsWorkedOffWithoutGapOrClick) {
    for (const int burst : {2, 4, 6}) {
        SCOPED_TRACE(burst);
        ZQRtcPlayoutQueue queue;
        int sent = 0;
        for (; sent < burst - 1; ++sent)
            queue.push(toneFrame(sent));
        QVector<qint16> played;
        int caughtUpAt = -1;
        for (int tick = 0; tick < 400; ++tick) {
            queue.push(toneFrame(sent++));
            const QVector<qint16> frame = queue.take();
            ASSERT_EQ(frame.size(), kFrame) << "a gap at tick " << tick;
            played += frame;
            if (caughtUpAt < 0 && queue.size() == 0)
                caughtUpAt = tick;
        }
        // A frame a watch period, and then nothing waits beyond the tick's own.
        EXPECT_GE(caughtUpAt, 0);
        EXPECT_LE(caughtUpAt, burst * ZQRtcCatchUp::WatchTicks);
        EXPECT_EQ(queue.size(), 0u);
        EXPECT_LT(largestStep(played), 1000);
    }
}

TEST(RtcPlayout, JitterAndUnderrunsAreNotTakenForDelay) {
    // How many frames arrive before each tick, repeating.
    const struct {
        const char* name;
        QList<int> arrivals;
    } cases[] = {
        {"pairs every other tick", {2, 0}},
        {"three at once every third tick", {3, 0, 0}},
        {"one late now and then", {1, 1, 1, 0, 2, 1, 1, 1, 1, 1}},
        {"an underrun now and then", {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQRtcPlayoutQueue queue;
        int sent = 0;
        int expected = 0;
        for (int tick = 0; tick < 600; ++tick) {
            for (int i = 0; i < c.arrivals.at(tick % c.arrivals.size()); ++i)
                queue.push(QVector<qint16>(kFrame, qint16(sent++)));
            const QVector<qint16> frame = queue.take();
            if (frame.isEmpty())
                continue;
            // Every frame sent is played whole and in order: none is faded away.
            ASSERT_EQ(frame.first(), qint16(expected)) << "at tick " << tick;
            ASSERT_EQ(frame.last(), qint16(expected));
            ++expected;
        }
        EXPECT_GE(expected, sent - 3);
    }
}

} // namespace
