// A camera's picture of another shape than the encoder's is cut around its
// centre: a mark in the middle of the view stays in the middle of what is
// sent, and what is cut off is cut off evenly on both sides.
#include "platform/rtc/local/ZQRtcCameraFrame.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Blue left and top halves, green right and bottom ones, a white mark at the centre.
QImage picture(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    if (size.width() >= size.height())
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                         Qt::green);
    else
        painter.fillRect(QRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2),
                         Qt::green);
    const int mark = qMin(size.width(), size.height()) / 8;
    painter.fillRect(QRect(size.width() / 2 - mark / 2, size.height() / 2 - mark / 2, mark, mark), Qt::white);
    return image;
}

bool near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

TEST(ZQRtcCameraFrame, APictureOfAnotherShapeIsCutAroundItsCentre) {
    const QSize sent(320, 240);
    const struct {
        const char* name;
        QSize camera;
    } cases[] = {
        {"wide camera", {1280, 720}},
        {"tall camera", {480, 640}},
        {"same shape", {640, 480}},
        {"small camera", {160, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage frame = ZQRtcCameraFrame::filled(picture(c.camera), sent);
        ASSERT_EQ(frame.size(), sent);
        EXPECT_TRUE(near(frame.pixel(160, 120), Qt::white)) << "the mark stays in the middle";
        const bool wide = c.camera.width() >= c.camera.height();
        // Both halves are still there, equally wide (or high).
        const QPoint first = wide ? QPoint(2, 120) : QPoint(160, 2);
        const QPoint last = wide ? QPoint(317, 120) : QPoint(160, 237);
        EXPECT_TRUE(near(frame.pixel(first), Qt::blue));
        EXPECT_TRUE(near(frame.pixel(last), Qt::green));
        int blue = 0;
        for (int at = 0; at < (wide ? 320 : 240); ++at)
            blue += near(frame.pixel(wide ? QPoint(at, 10) : QPoint(10, at)), Qt::blue) ? 1 : 0;
        EXPECT_NEAR(blue, (wide ? 320 : 240) / 2, 3);
    }
    EXPECT_TRUE(ZQRtcCameraFrame::filled(QImage(), sent).isNull());
}

} // namespace
