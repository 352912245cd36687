#pragma once

#include "ui/ZQAnimationClock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

// A clock that moves only when the test steps it; each step is one frame.
class SteppedClock : public ZQAnimationClock {
public:
    qint64 now() const override { return m_now; }
    void runFrames(QObject* context, std::function<bool()> frame) override {
        m_runs.push_back({context, std::move(frame)});
    }

    // Moves the time on and calls every running frame once.
    void step(qint64 ms) {
        m_now += ms;
        std::vector<Run> runs;
        runs.swap(m_runs);
        for (Run& run : runs) {
            if (run.context && run.frame())
                m_runs.push_back(std::move(run));
        }
    }
    bool runsFrames() const {
        for (const Run& run : m_runs) {
            if (run.context)
                return true;
        }
        return false;
    }

private:
    struct Run {
        QPointer<QObject> context;
        std::function<bool()> frame;
    };
    qint64 m_now = 5000;
    std::vector<Run> m_runs;
};
