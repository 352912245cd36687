/*
 * Converts video pictures between QImage and I420, where a full-size luma plane is followed by U
 * and V planes of half the width and height, rounded up. The planes lie in one byte array without
 * row padding, and their starts are derived from the size alone, so m_planes must be exactly
 * planesSize(m_size) bytes long. Importing unusable input gives a default-made frame. Turning
 * planes into an image can shrink the picture on the way, while a frame that holds an image
 * returns it unchanged.
 */
#include "ZQRtcVideoFrame.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// BT.601 in video range, the colours of standard-definition video and what
// VP8 assumes, in fixed point (8 fractional bits).
inline uchar clamp8(int v) {
    // Samples outside the video range overshoot: a luma of 255 with neutral chroma computes to 278
    // and is cut to 255.
    return uchar(std::clamp(v, 0, 255));
}

// Stretches luma from 16..235 to 0..255; the added 128 rounds before the shift. With neutral
// chroma, y = 235 gives 65390 >> 8 = 255, and y = 16 gives 0.
inline QRgb rgbOf(int y, int u, int v) {
    const int c = 298 * (y - 16) + 128;
    const int d = u - 128;
    const int e = v - 128;
    return 0xff000000u | (uint(clamp8((c + 409 * e) >> 8)) << 16) |
           (uint(clamp8((c - 100 * d - 208 * e) >> 8)) << 8) | uint(clamp8((c + 516 * d) >> 8));
}

// One row, a chroma sample per pixel; written so that the compiler works on
// many pixels at once.
void rowToRgb(const uchar* y, const uchar* u, const uchar* v, QRgb* out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = rgbOf(y[x], u[x], v[x]);
}

// The reverse scaling: white gives 219 + 16 = 235 and black 16, so no clamping is needed.
inline uchar lumaOf(int r, int g, int b) {
    return uchar(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
// The factors add up to zero, so any grey gives 128; the results stay within 16..240.
inline uchar blueDifferenceOf(int r, int g, int b) {
    return uchar(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
inline uchar redDifferenceOf(int r, int g, int b) {
    return uchar(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// Points into bytes it does not own. A 5x3 picture has 15 luma bytes and chroma planes of 3x2, so
// u starts at 15, v at 21, and the whole takes 27 bytes.
struct Planes {
    QSize size;
    int chromaWidth;
    int chromaHeight;
    const uchar* y;
    const uchar* u;
    const uchar* v;

    // v is computed from u and the chroma sizes, and members are initialised in the order of their
    // declaration, which therefore has to stay as it is.
    Planes(const QSize& s, const uchar* data)
        : size(s)
        , chromaWidth((s.width() + 1) / 2)
        , chromaHeight((s.height() + 1) / 2)
        , y(data)
        , u(data + qsizetype(s.width()) * s.height())
        , v(u + qsizetype(chromaWidth) * chromaHeight) {}
};

} // namespace

ZQRtcVideoFrame::ZQRtcVideoFrame(const QImage& image)
    : m_image(image)
    , m_size(image.size()) {}

qsizetype ZQRtcVideoFrame::planesSize(const QSize& size) {
    if (size.isEmpty())
        return 0;
    // Must agree with the layout in Planes; rounding up gives an odd last column or row a chroma
    // sample of its own.
    const qsizetype chroma = qsizetype((size.width() + 1) / 2) * ((size.height() + 1) / 2);
    return qsizetype(size.width()) * size.height() + 2 * chroma;
}

ZQRtcVideoFrame ZQRtcVideoFrame::fromI420(const QSize& size, const uchar* y, int yStride, const uchar* u,
                                          int uStride, const uchar* v, int vStride) {
    ZQRtcVideoFrame frame;
    if (size.isEmpty() || !y || !u || !v)
        return frame;
    frame.m_planes.resize(planesSize(size));
    const int cw = (size.width() + 1) / 2;
    const int ch = (size.height() + 1) / 2;
    uchar* out = reinterpret_cast<uchar*>(frame.m_planes.data());
    // Copies row by row, which drops the padding of a stride wider than the plane. `out` runs on
    // from call to call, so the planes have to be copied in the order y, u, v.
    const auto copy = [&out](const uchar* from, int stride, int width, int height) {
        for (int row = 0; row < height; ++row, out += width)
            std::memcpy(out, from + qsizetype(row) * stride, size_t(width));
    };
    copy(y, yStride, size.width(), size.height());
    copy(u, uStride, cw, ch);
    copy(v, vStride, cw, ch);
    frame.m_size = size;
    return frame;
}

ZQRtcVideoFrame ZQRtcVideoFrame::fromI420(const QSize& size, const QByteArray& packed) {
    ZQRtcVideoFrame frame;
    // The length must match exactly: a 4x2 picture needs 8 + 2 + 2 = 12 bytes.
    if (size.isEmpty() || packed.size() != planesSize(size))
        return frame;
    frame.m_planes = packed;
    frame.m_size = size;
    return frame;
}

ZQRtcVideoFrame ZQRtcVideoFrame::toI420(const QImage& picture) {
    ZQRtcVideoFrame frame;
    if (picture.isNull())
        return frame;
    // One 32-bit pixel format lets the rows be read as QRgb below.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QSize size = image.size();
    frame.m_planes.resize(planesSize(size));
    frame.m_size = size;
    uchar* y = reinterpret_cast<uchar*>(frame.m_planes.data());
    const Planes planes(size, y);
    // Planes offers only const pointers; the bytes are this frame's own and writable.
    uchar* u = const_cast<uchar*>(planes.u);
    uchar* v = const_cast<uchar*>(planes.v);
    for (int row = 0; row < size.height(); row += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        // An odd last row is paired with itself, as x1 does for an odd last column, so the chroma
        // mean has four samples at the edges too.
        const auto* bottom =
            reinterpret_cast<const QRgb*>(image.constScanLine(qMin(row + 1, size.height() - 1)));
        uchar* yTop = y + qsizetype(row) * size.width();
        // Null when the pair has no second row, which would lie beyond the luma plane.
        uchar* yBottom = row + 1 < size.height() ? yTop + size.width() : nullptr;
        uchar* uRow = u + qsizetype(row / 2) * planes.chromaWidth;
        uchar* vRow = v + qsizetype(row / 2) * planes.chromaWidth;
        for (int x = 0; x < size.width(); x += 2) {
            const int x1 = qMin(x + 1, size.width() - 1);
            const QRgb p[4] = {top[x], top[x1], bottom[x], bottom[x1]};
            yTop[x] = lumaOf(qRed(p[0]), qGreen(p[0]), qBlue(p[0]));
            if (x1 != x)
                yTop[x1] = lumaOf(qRed(p[1]), qGreen(p[1]), qBlue(p[1]));
            if (yBottom) {
                yBottom[x] = lumaOf(qRed(p[2]), qGreen(p[2]), qBlue(p[2]));
                if (x1 != x)
                    yBottom[x1] = lumaOf(qRed(p[3]), qGreen(p[3]), qBlue(p[3]));
            }
            // Adding 2 rounds the mean: 10, 10, 11 and 11 give 44 / 4 = 11.
            const int r = (qRed(p[0]) + qRed(p[1]) + qRed(p[2]) + qRed(p[3]) + 2) / 4;
            const int g = (qGreen(p[0]) + qGreen(p[1]) + qGreen(p[2]) + qGreen(p[3]) + 2) / 4;
            const int b = (qBlue(p[0]) + qBlue(p[1]) + qBlue(p[2]) + qBlue(p[3]) + 2) / 4;
            uRow[x / 2] = blueDifferenceOf(r, g, b);
            vRow[x / 2] = redDifferenceOf(r, g, b);
        }
    }
    return frame;
}

QImage ZQRtcVideoFrame::toImage() const {
    return toImage(m_size);
}

QImage ZQRtcVideoFrame::toImage(const QSize& atLeast) const {
    if (!isPlanar())
        return m_image;
    const Planes p(m_size, reinterpret_cast<const uchar*>(m_planes.constData()));
    // Halving goes on while the result still covers atLeast both ways: 1280x720 for 300x200 stops
    // at 640x360, because 180 rows would be too few. The lower bound of 1 ends the loop for an
    // empty atLeast.
    int shift = 0; // the picture is made 2^shift times smaller each way
    while ((m_size.width() >> (shift + 1)) >= qMax(1, atLeast.width()) &&
           (m_size.height() >> (shift + 1)) >= qMax(1, atLeast.height()))
        ++shift;
    const int width = m_size.width() >> shift;
    const int height = m_size.height() >> shift;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    auto* out = reinterpret_cast<QRgb*>(image.bits());
    // Counted in pixels, since `out` advances by QRgb.
    const qsizetype outStride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    if (shift == 0) {
        // Each chroma row stretched to the width, once per pair of rows.
        std::vector<uchar> u(size_t(width) + 1);
        // The spare element takes the doubling at odd widths: 5 pixels have 3 chroma samples,
        // which fill 6 places.
        std::vector<uchar> v(size_t(width) + 1);
        for (int row = 0; row < height; ++row, out += outStride) {
            // Odd rows use the chroma already stretched for the row above.
            if (row % 2 == 0) {
                const uchar* uRow = p.u + qsizetype(row / 2) * p.chromaWidth;
                const uchar* vRow = p.v + qsizetype(row / 2) * p.chromaWidth;
                for (int x = 0; x < p.chromaWidth; ++x) {
                    u[2 * x] = u[2 * x + 1] = uRow[x];
                    v[2 * x] = v[2 * x + 1] = vRow[x];
                }
            }
            rowToRgb(p.y + qsizetype(row) * width, u.data(), v.data(), out, width);
        }
        return image;
    }
    // Luma halved `shift` times and chroma once less: every plane at the
    // size of the image, each sample the mean of those it stands for.
    struct Plane {
        const uchar* data;
        int stride, width, height;
    };
    std::vector<uchar> scratch;
    // Replaces each 2x2 block by its rounded mean, as many times as asked; an odd last column or
    // row is dropped.
    const auto halve = [&scratch](Plane in, int times) {
        for (int i = 0; i < times; ++i) {
            const int w = in.width / 2;
            const int h = in.height / 2;
            std::vector<uchar> next(size_t(w) * size_t(h));
            for (int row = 0; row < h; ++row) {
                const uchar* a = in.data + qsizetype(2 * row) * in.stride;
                const uchar* b = a + in.stride;
                uchar* o = next.data() + qsizetype(row) * w;
                for (int x = 0; x < w; ++x)
                    o[x] = uchar((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
            }
            // Only now may the previous buffer go, since the loop above was still reading it
            // through in.data.
            scratch.swap(next);
            in = {scratch.data(), w, w, h};
        }
        // Moves the result out and leaves scratch empty for the next plane.
        if (times > 0)
            return std::exchange(scratch, {});
        // Reached for chroma when shift is 1: it already has the target size and is copied as it
        // is.
        return std::vector<uchar>(in.data, in.data + size_t(in.stride) * size_t(in.height));
    };
    // Not negative, as shift is at least 1 here. At shift 2, 1280x720 luma becomes 320x180, and
    // 640x360 chroma needs one halving to match.
    const int chromaTimes = shift - 1;
    const std::vector<uchar> y = halve({p.y, m_size.width(), m_size.width(), m_size.height()}, shift);
    const std::vector<uchar> u = halve({p.u, p.chromaWidth, p.chromaWidth, p.chromaHeight}, chromaTimes);
    const std::vector<uchar> v = halve({p.v, p.chromaWidth, p.chromaWidth, p.chromaHeight}, chromaTimes);
    // Can exceed the image width: 7 pixels at shift 1 make an image 3 wide from chroma rows of 4,
    // of which the last sample goes unread.
    const int chromaStride = p.chromaWidth >> chromaTimes;
    for (int row = 0; row < height; ++row, out += outStride)
        rowToRgb(y.data() + qsizetype(row) * width, u.data() + qsizetype(row) * chromaStride,
                 v.data() + qsizetype(row) * chromaStride, out, width);
    return image;
}

ZQRtcVideoFrame ZQRtcVideoFrame::mirrored() const {
    if (!isPlanar()) {
        ZQRtcVideoFrame frame(m_image.mirrored(true, false));
        // The frame is newly made from an image, so the capture time is carried over by hand; the
        // planar branch copies it with the frame.
        frame.m_capturedAt = m_capturedAt;
        return frame;
    }
    ZQRtcVideoFrame frame = *this;
    uchar* data = reinterpret_cast<uchar*>(frame.m_planes.data()); // detaches
    // Has to follow the detaching call above, or the pointers would lead into bytes shared with
    // this frame.
    const Planes p(m_size, data);
    // Reverses each row in place, so left and right swap while the rows keep their order. Each
    // chroma plane is turned by its own width.
    const auto flip = [](uchar* plane, int width, int height) {
        for (int row = 0; row < height; ++row)
            std::reverse(plane + qsizetype(row) * width, plane + qsizetype(row + 1) * width);
    };
    flip(data, m_size.width(), m_size.height());
    flip(const_cast<uchar*>(p.u), p.chromaWidth, p.chromaHeight);
    flip(const_cast<uchar*>(p.v), p.chromaWidth, p.chromaHeight);
    return frame;
}
