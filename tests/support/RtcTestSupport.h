#pragma once

#include "platform/rtc/ZQRtcVideoFrame.h"
#include "platform/rtc/ZQRtcVideoRenderTarget.h"
#include "platform/threading/ZQMainThread.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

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

// The frame counter drawn along the bottom edge of a picture of the size,
// each cell read through `lightness(x, y)` (0 to 255).
template <class Lightness> qint64 frameIndexAt(const QSize& size, Lightness lightness) {
    const int cell = qMax(2, size.height() / 16);
    qint64 index = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (lightness(bit * cell + cell / 2 - 1, size.height() - cell / 2 - 1) > 128)
            index |= qint64(1) << bit;
    }
    return index;
}

inline qint64 frameIndexOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    return frameIndexAt(image.size(), [&](int x, int y) { return image.pixelColor(x, y).lightness(); });
}

// A decoder's picture is read from its luma plane, without turning it into
// colours first.
inline qint64 frameIndexOf(const ZQRtcVideoFrame& frame) {
    if (!frame.isPlanar())
        return frameIndexOf(frame.toImage());
    const auto* luma = reinterpret_cast<const uchar*>(frame.planes().constData());
    const int width = frame.size().width();
    return frameIndexAt(frame.size(), [&](int x, int y) { return int(luma[qsizetype(y) * width + x]); });
}

} // namespace TestPatternReader
