// The widget the media engines draw into: where a picture lands and what is
// painted.

#include "platform/rtc/ZQRtcVideoWidget.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <utility>

TEST(RtcVideoWidget, APictureCoversOrFitsTheViewCentred) {
    // Hidden scales by the larger of the two side ratios and Fit by the smaller, then both centre.
    // For 160x120 in 320x180 the ratios are 2 and 1.5: Hidden gives 320x240 with y = (180 - 240) /
    // 2 = -30, Fit gives 240x180 with x = 40. An empty picture or view gives an empty rectangle.
    struct Case {
        QSize picture, view;
        ZQRtcVideoRenderTarget::RenderMode mode;
        QRect expected;
    } cases[] = {
        {{160, 120}, {320, 180}, ZQRtcVideoRenderTarget::Hidden, {0, -30, 320, 240}},
        {{160, 120}, {320, 180}, ZQRtcVideoRenderTarget::Fit, {40, 0, 240, 180}},
        {{100, 100}, {50, 100}, ZQRtcVideoRenderTarget::Fit, {0, 25, 50, 50}},
        {{160, 90}, {320, 180}, ZQRtcVideoRenderTarget::Hidden, {0, 0, 320, 180}},
        {{0, 0}, {320, 180}, ZQRtcVideoRenderTarget::Hidden, {}},
        {{160, 120}, {0, 0}, ZQRtcVideoRenderTarget::Fit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture.width() << "x" << c.picture.height() << " mode " << c.mode);
        EXPECT_EQ(ZQRtcVideoWidget::targetRect(c.picture, c.view, c.mode), c.expected);
    }
}

TEST(RtcVideoWidget, PaintsTheLastFrameWithBarsWhenFittedAndNothingOnceCleared) {
    // The white parent shows through wherever the widget paints nothing, which tells a cleared
    // view from the black bars.
    QWidget parent;
    parent.resize(200, 100);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    ZQRtcVideoWidget widget(&parent);
    widget.setGeometry(0, 0, 200, 100);

    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Fitted into 200x100, the square becomes 100x100 from x = 50, so x = 100 lies in the picture
    // and x = 5 in the left bar.
    widget.renderVideoFrame(red, ZQRtcVideoRenderTarget::Fit);
    QImage shot = parent.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(5, 50)), QColor(Qt::black));

    // Covering the view makes the square 200x200, cropped above and below, so the same x = 5 is
    // now red.
    widget.renderVideoFrame(red, ZQRtcVideoRenderTarget::Hidden);
    shot = parent.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 50)), QColor(Qt::red));

    // An empty picture must drop the last frame rather than leave it standing.
    widget.renderVideoFrame(QImage(), ZQRtcVideoRenderTarget::Hidden);
    shot = parent.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(Qt::white));
}

TEST(RtcVideoWidget, PaintsADecodersPlanesInTheirColours) {
    QWidget parent;
    parent.resize(160, 120);
    ZQRtcVideoWidget widget(&parent);
    widget.setGeometry(0, 0, 160, 120);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 220));
    // The temporary painter ends with this statement, so the drawing is finished before the
    // picture is converted.
    QPainter(&picture).fillRect(320, 0, 320, 480, QColor(200, 30, 40));
    // The view has the picture's 4:3 shape, so nothing is cropped and the colour border at 320
    // lands on x = 80. The points 40 and 120 are the middles of the two halves.
    widget.renderVideoFrame(ZQRtcVideoFrame::toI420(picture), ZQRtcVideoRenderTarget::Hidden);
    const QImage shot = parent.grab().toImage();
    for (const auto& [x, colour] :
         {std::pair(40, QColor(30, 60, 220)), std::pair(120, QColor(200, 30, 40))}) {
        const QColor seen = shot.pixelColor(x, 60);
        EXPECT_LE(qAbs(seen.red() - colour.red()) + qAbs(seen.green() - colour.green()) +
                      qAbs(seen.blue() - colour.blue()),
                  10)
            << x;
    }
}
