#pragma once

#include "platform/rtc/ZQRtcVideoRenderTarget.h"
#include "platform/threading/ZQMainThread.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>

// A view the media engines draw into: it counts the pictures it was given
// and keeps the last one, in colours.
class FakeRenderView : public QObject, public ZQRtcVideoRenderTarget {
public:
    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) override {
        onMainThread = onMainThread && ZQMainThread::isMainThread();
        if (frame.isNull()) {
            ++clears;
            return;
        }
        ++frames;
        last = frame.toImage();
        lastMode = mode;
    }

    int frames = 0;
    int clears = 0;
    QImage last;
    RenderMode lastMode = Fit;
    bool onMainThread = true;
};

// Reads the test pattern camera's pictures back (ZQRtcTestPattern), after
// they went through a video codec.
namespace TestPatternReader {

// Whether the picture shows the colour bars of the user's pattern: most
// bars, sampled away from the sweep, hold the user's hues.
inline bool isOf(const QImage& picture, quint64 uid) {
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int hue = int((uid * 47) % 360);
    const int bars = 7;
    int matching = 0;
    for (int i = 0; i < bars; ++i) {
        const QColor expected = QColor::fromHsv((hue + i * 360 / bars) % 360, 160, 90 + i * 20);
        const int x = image.width() * (2 * i + 1) / (2 * bars);
        const QColor seen = image.pixelColor(x, image.height() / 3);
        const int distance = qAbs(seen.red() - expected.red()) + qAbs(seen.green() - expected.green()) +
                             qAbs(seen.blue() - expected.blue());
        if (distance < 60)
            ++matching;
    }
    return matching >= bars - 2;
}

// The frame counter drawn along the bottom edge.
inline qint64 frameIndexOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int cell = qMax(2, image.height() / 16);
    qint64 index = 0;
    for (int bit = 0; bit < 16; ++bit) {
        const QColor c = image.pixelColor(bit * cell + cell / 2 - 1, image.height() - cell / 2 - 1);
        if (c.lightness() > 128)
            index |= qint64(1) << bit;
    }
    return index;
}

} // namespace TestPatternReader
