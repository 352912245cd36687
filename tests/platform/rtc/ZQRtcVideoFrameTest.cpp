// Pictures as planes: what a decoder hands on, what a camera's picture is
// converted to and what the test pattern camera draws must come out in the
// colours that went in, at the size a view asks for.

#include "platform/rtc/ZQRtcVideoFrame.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcTestPattern.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Four flat quadrants, split on even coordinates.
const QColor kQuadrants[4] = {QColor(200, 30, 40), QColor(20, 180, 60), QColor(30, 60, 220),
                              QColor(240, 240, 30)};

QImage quadrants(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Dividing by 4 before doubling gives an even split near the middle: 642 wide splits at 320,
    // 15 wide at 6. Chroma is stored once per 2x2 pixels, so an odd split would blend two colours
    // in the blocks along the border.
    const int w = size.width() / 4 * 2;
    const int h = size.height() / 4 * 2;
    // The image starts uninitialised, so the four rectangles must cover it completely. The right
    // and lower ones take what the split leaves over, such as 9 of 15 columns.
    painter.fillRect(0, 0, w, h, kQuadrants[0]);
    painter.fillRect(w, 0, size.width() - w, h, kQuadrants[1]);
    painter.fillRect(0, h, w, size.height() - h, kQuadrants[2]);
    painter.fillRect(w, h, size.width() - w, size.height() - h, kQuadrants[3]);
    return image;
}

// The largest channel difference between the picture's quadrant centres and
// the colours drawn there.
int quadrantError(const QImage& picture, bool mirrored = false) {
    int worst = 0;
    for (int q = 0; q < 4; ++q) {
        int column = q % 2;
        if (mirrored)
            column = 1 - column;
        // Samples at one and three quarters of each side, well away from the borders where scaling
        // or shared chroma mixes colours. For 160x120 these are columns 40 and 120 and rows 30 and
        // 90.
        const QColor seen = picture.pixelColor(picture.width() * (2 * column + 1) / 4,
                                               picture.height() * (2 * (q / 2) + 1) / 4);
        const QColor& drawn = kQuadrants[q];
        worst = qMax(worst, qMax(qAbs(seen.red() - drawn.red()),
                                 qMax(qAbs(seen.green() - drawn.green()), qAbs(seen.blue() - drawn.blue()))));
    }
    return worst;
}

} // namespace

TEST(RtcVideoFrame, PlanesComeOutInTheirColoursAtTheSizeAViewAsksFor) {
    // The expected size comes from halving the picture while both sides still reach the view's.
    // 642x362 for a 100x60 view goes to 321x181 and then 160x90, rounding down; another halving to
    // 80x45 would be too small. For 161x100, 640x480 stops at 320x240 because 160 is one column
    // short.
    struct Case {
        QSize picture, atLeast, expected;
    } cases[] = {
        {{640, 480}, {640, 480}, {640, 480}},
        {{640, 480}, {160, 120}, {160, 120}}, // a tile: a quarter each way
        {{640, 480}, {150, 112}, {160, 120}}, // halved no further than the view
        {{640, 480}, {161, 100}, {320, 240}},
        {{640, 480}, {1280, 960}, {640, 480}}, // a larger view scales up the whole picture
        {{642, 362}, {100, 60}, {160, 90}},
        {{14, 10}, {14, 10}, {14, 10}},
        {{15, 11}, {15, 11}, {15, 11}}, // odd sizes: chroma rounds up
        {{15, 11}, {3, 2}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " at least "
                                        << c.atLeast.width() << "x" << c.atLeast.height());
        const ZQRtcVideoFrame frame = ZQRtcVideoFrame::toI420(quadrants(c.picture));
        ASSERT_TRUE(frame.isPlanar());
        EXPECT_EQ(frame.size(), c.picture);
        // Luma takes a byte per pixel and the two chroma planes a byte per 2x2 block, rounded up:
        // 15x11 needs 165 + 2 * 8 * 6 = 261 bytes.
        EXPECT_EQ(frame.planes().size(), ZQRtcVideoFrame::planesSize(c.picture));
        const QImage shown = frame.toImage(c.atLeast);
        EXPECT_EQ(shown.size(), c.expected);
        // Rounding to 8-bit luma and chroma and back shifts a channel slightly, so the colours are
        // compared with a small tolerance.
        EXPECT_LE(quadrantError(shown), 4);
    }
}

TEST(RtcVideoFrame, PaddedRowsAreReadAndMirroringSwapsSides) {
    for (const QSize size : {QSize(64, 48), QSize(15, 11)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const ZQRtcVideoFrame packed = ZQRtcVideoFrame::toI420(quadrants(size));
        // The same planes with rows padded, as a decoder's buffer has them.
        const int cw = (size.width() + 1) / 2;
        const int ch = (size.height() + 1) / 2;
        // The strides differ from the row widths and from each other, and the padding holds 0xEE.
        // A reader that took rows as packed, or mixed up the strides, would bring filler into the
        // planes. At 15x11 they are 28 and 15.
        const int yStride = size.width() + 13;
        const int cStride = cw + 7;
        QByteArray y(yStride * size.height(), char(0xEE));
        QByteArray u(cStride * ch, char(0xEE));
        QByteArray v(cStride * ch, char(0xEE));
        const char* from = packed.planes().constData();
        for (int row = 0; row < size.height(); ++row)
            memcpy(y.data() + row * yStride, from + row * size.width(), size_t(size.width()));
        // Steps past the luma to U; V follows cw * ch bytes later. At 15x11, U starts at byte 165
        // and V at 213.
        from += size.width() * size.height();
        for (int row = 0; row < ch; ++row) {
            memcpy(u.data() + row * cStride, from + row * cw, size_t(cw));
            memcpy(v.data() + row * cStride, from + cw * ch + row * cw, size_t(cw));
        }
        const auto bytes = [](const QByteArray& a) { return reinterpret_cast<const uchar*>(a.constData()); };
        const ZQRtcVideoFrame padded =
            ZQRtcVideoFrame::fromI420(size, bytes(y), yStride, bytes(u), cStride, bytes(v), cStride);
        // Byte equality shows that the padding was dropped and the planes ended up packed in the
        // same order.
        EXPECT_EQ(padded.planes(), packed.planes());

        const ZQRtcVideoFrame mirrored = packed.mirrored();
        // Compared with a fresh conversion, since a copy of the frame could share its bytes and
        // change along with it.
        EXPECT_EQ(packed.planes(), ZQRtcVideoFrame::toI420(quadrants(size)).planes())
            << "the original changed";
        EXPECT_LE(quadrantError(mirrored.toImage(), true), 4);
        // Mirroring moves samples without recomputing them, so doing it twice must restore the
        // exact bytes, also at the odd width of 15.
        EXPECT_EQ(mirrored.mirrored().planes(), packed.planes());
    }
    // A 4x4 picture needs 16 + 4 + 4 = 24 bytes. One byte fewer, or a side of zero, yields a null
    // frame instead of a read past the data.
    EXPECT_TRUE(ZQRtcVideoFrame::fromI420(QSize(4, 4), QByteArray(23, 0)).isNull());
    EXPECT_FALSE(ZQRtcVideoFrame::fromI420(QSize(4, 4), QByteArray(24, 0)).isNull());
    EXPECT_TRUE(ZQRtcVideoFrame::fromI420(QSize(0, 4), QByteArray()).isNull());
}

TEST(RtcVideoFrame, ThePictureKeepsWhenItWasTakenThroughCopiesAndMirroring) {
    // A moment in the past, so that a copy or mirror stamped with the current time would not pass
    // for one that kept the original.
    const auto takenAt = std::chrono::steady_clock::now() - std::chrono::milliseconds(40);
    struct Case {
        const char* name;
        ZQRtcVideoFrame frame;
    } cases[] = {
        {"planes", ZQRtcVideoFrame::toI420(quadrants(QSize(64, 48)))},
        {"colours", ZQRtcVideoFrame(quadrants(QSize(64, 48)))},
    };
    // Not const, because the time is set on the case's own frame. Both ways a frame can hold its
    // picture are covered.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.frame.capturedAt().has_value()) << "a picture made here was taken at no known time";
        c.frame.setCapturedAt(takenAt);
        const ZQRtcVideoFrame copy = c.frame;
        EXPECT_EQ(copy.capturedAt(), takenAt);
        const ZQRtcVideoFrame mirrored = c.frame.mirrored();
        EXPECT_EQ(mirrored.capturedAt(), takenAt);
        EXPECT_EQ(mirrored.mirrored().capturedAt(), takenAt);
    }
    // A decoder's picture carries no time of this engine's.
    EXPECT_FALSE(ZQRtcVideoFrame::fromI420(QSize(4, 4), QByteArray(24, 0)).capturedAt().has_value());
}

TEST(RtcVideoFrame, TheTestPatternDrawnInPlanesIsThePatternDrawnInColours) {
    for (const QSize size : {QSize(640, 480), QSize(320, 240), QSize(161, 91)}) {
        // 40961 is 0xA001, which sets the highest and lowest of the 16 bits the pattern carries,
        // so a reader or painter that lost the upper bits would be noticed.
        for (const qint64 index : {qint64(0), qint64(37), qint64(40961)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " frame " << index);
            const quint64 uid = 3;
            const ZQRtcVideoFrame planes = ZQRtcTestPattern::planes(size, uid, index, 15);
            ASSERT_TRUE(planes.isPlanar());
            const QImage shown = planes.toImage();
            EXPECT_TRUE(TestPatternReader::isOf(shown, uid));
            // The neighbouring user must be refused, or a check that accepts any picture would
            // pass too.
            EXPECT_FALSE(TestPatternReader::isOf(shown, uid + 1));
            EXPECT_EQ(TestPatternReader::frameIndexOf(shown), index & 0xFFFF);
            // Where the colour pattern has flat colour, the two agree closely.
            const QImage drawn = ZQRtcTestPattern::frame(size, uid, index, 15);
            // A point near the left edge at half height, (45, 240) at 640x480.
            const QPoint inside(size.width() / 14, size.height() / 2);
            const QColor a = shown.pixelColor(inside);
            const QColor b = drawn.pixelColor(inside);
            // This limit is on the sum of the three channel differences, whereas quadrantError
            // takes the largest single one.
            EXPECT_LE(qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()), 8);
        }
    }
}
