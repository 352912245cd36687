#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

// Reads animated PNG files. Qt's PNG reader shows only an animated PNG's
// first image; this reader rebuilds each frame of the animation (its frame
// control and data chunks) as a PNG of its own, lets Qt decode it, and
// composes it onto the canvas by the frame's dispose and blend operations.
//
// A file that is cut short or damaged gives the frames before the fault; a
// PNG without animation gives its one image.
namespace ZQApngReader {

struct Frame {
    // The whole canvas after the frame was drawn, premultiplied ARGB.
    QImage image;
    // How long the frame stays, in milliseconds.
    int delayMs = 0;
};

struct Animation {
    QSize size;
    QList<Frame> frames;
    // How many times the animation plays; 0 for ever.
    int plays = 0;
};

// Limits on what one file may make us hold, so that a hostile or broken file
// cannot exhaust memory: the canvas's area and all frames' area together.
constexpr qint64 MaxCanvasPixels = 4096LL * 4096LL;
constexpr qint64 MaxTotalPixels = 32LL * 1024LL * 1024LL;

Animation read(const QByteArray& data);

} // namespace ZQApngReader
