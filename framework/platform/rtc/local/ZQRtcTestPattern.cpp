/*
 * Draws the test picture from one list of coloured rectangles, either with QPainter into an image
 * or directly into I420 planes. Both ways walk the list from patches() in order, so later patches
 * cover earlier ones and the two results show the same pattern.
 */
#include "ZQRtcTestPattern.h"

#include <QColor>
#include <QPainter>
#include <QVarLengthArray>
#include <cstring>

namespace {

struct Patch {
    QRect rect;
    QColor colour;
};

// The pattern as flat patches, each drawn over those before it.
QVarLengthArray<Patch, 32> patches(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate) {
    QVarLengthArray<Patch, 32> out;
    // User 10 gets 470 % 360 = 110; ids that differ by 360 share a hue.
    const int hue = int((uid * 47) % 360);
    const int bars = 7;
    for (int i = 0; i < bars; ++i) {
        const QColor colour = QColor::fromHsv((hue + i * 360 / bars) % 360, 160, 90 + i * 20);
        // Each edge is computed from the full width, so rounding leaves no gaps: at 640 the first
        // bar covers 0 to 90, the next starts at 91 and the last ends at the right edge.
        const int x0 = size.width() * i / bars;
        const int x1 = size.width() * (i + 1) / bars;
        out.append({QRect(x0, 0, x1 - x0, size.height()), colour});
    }
    // Keeps the modulo and the division below from dividing by zero.
    const int fps = qMax(1, frameRate);
    // At 15 frames a second and 640 wide, frame 20 is the sixth of its second: 5 * 640 / 15 = 213.
    const int sweep = int(frameIndex % fps) * size.width() / fps;
    out.append({QRect(sweep, 0, qMax(2, size.width() / 20), size.height()), Qt::white});
    // The frame counter, one square per bit, lit for a one.
    const int cell = qMax(2, size.height() / 16);
    // The lowest bit is leftmost, so frame 5 lights squares 0 and 2. With 16 bits the display
    // starts over after 65535.
    for (int bit = 0; bit < 16; ++bit) {
        const bool one = (frameIndex >> bit) & 1;
        out.append(
            {QRect(bit * cell, size.height() - cell, cell - 1, cell - 1), one ? Qt::white : Qt::black});
    }
    return out;
}

// Writes without bounds checks; the caller must clip the area to the plane.
void fill(uchar* plane, int stride, const QRect& area, int value) {
    for (int row = area.top(); row <= area.bottom(); ++row)
        std::memset(plane + qsizetype(row) * stride + area.left(), value, size_t(area.width()));
}

} // namespace

QImage ZQRtcTestPattern::frame(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    for (const Patch& patch : patches(size, uid, frameIndex, frameRate))
        painter.fillRect(patch.rect, patch.colour);
    return image;
}

ZQRtcVideoFrame ZQRtcTestPattern::planes(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate) {
    if (size.isEmpty())
        return {};
    QByteArray bytes(ZQRtcVideoFrame::planesSize(size), Qt::Uninitialized);
    auto* y = reinterpret_cast<uchar*>(bytes.data());
    // Rounded up, so an odd width of 5 still has 3 chroma samples.
    const QSize chroma((size.width() + 1) / 2, (size.height() + 1) / 2);
    uchar* u = y + qsizetype(size.width()) * size.height();
    uchar* v = u + qsizetype(chroma.width()) * chroma.height();
    const QRect whole(QPoint(0, 0), size);
    for (const Patch& patch : patches(size, uid, frameIndex, frameRate)) {
        // Clipping is needed for fill(): at 30 frames a second and 640 wide, the last sweep starts
        // at 618 and would reach past the edge.
        const QRect area = patch.rect.intersected(whole);
        if (area.isEmpty())
            continue;
        // The colour's planes value through the same conversion as a picture's.
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(patch.colour);
        // A single pixel converts to three bytes, one each for Y, U and V, read by index below.
        const QByteArray yuv = ZQRtcVideoFrame::toI420(pixel).planes();
        fill(y, size.width(), area, uchar(yuv[0]));
        // Chroma covers two by two pixels; a patch's odd edge takes the
        // neighbour's sample, as a subsampled picture does.
        const QRect half(QPoint(area.left() / 2, area.top() / 2),
                         QPoint(area.right() / 2, area.bottom() / 2));
        fill(u, chroma.width(), half, uchar(yuv[1]));
        fill(v, chroma.width(), half, uchar(yuv[2]));
    }
    return ZQRtcVideoFrame::fromI420(size, bytes);
}
