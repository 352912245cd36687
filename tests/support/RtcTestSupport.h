#pragma once

#include "platform/rtc/ZQRtcVideoRenderTarget.h"
#include "platform/threading/ZQMainThread.h"

#include <QImage>
#include <QList>
#include <QObject>

// A view the media engines draw into: it counts the pictures it was given
// and keeps the last one.
class FakeRenderView : public QObject, public ZQRtcVideoRenderTarget {
public:
    void renderVideoFrame(const QImage& frame, RenderMode mode) override {
        onMainThread = onMainThread && ZQMainThread::isMainThread();
        if (frame.isNull()) {
            ++clears;
            return;
        }
        ++frames;
        last = frame;
        lastMode = mode;
    }

    int frames = 0;
    int clears = 0;
    QImage last;
    RenderMode lastMode = Fit;
    bool onMainThread = true;
};
