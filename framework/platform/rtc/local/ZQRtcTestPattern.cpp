#include "ZQRtcTestPattern.h"

#include <QColor>
#include <QPainter>

QImage ZQRtcTestPattern::frame(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    const int hue = int((uid * 47) % 360);
    const int bars = 7;
    for (int i = 0; i < bars; ++i) {
        const QColor colour = QColor::fromHsv((hue + i * 360 / bars) % 360, 160, 90 + i * 20);
        const int x0 = size.width() * i / bars;
        const int x1 = size.width() * (i + 1) / bars;
        painter.fillRect(x0, 0, x1 - x0, size.height(), colour);
    }
    const int fps = qMax(1, frameRate);
    const int sweep = int(frameIndex % fps) * size.width() / fps;
    painter.fillRect(sweep, 0, qMax(2, size.width() / 20), size.height(), Qt::white);
    // The frame counter, one square per bit, lit for a one.
    const int cell = qMax(2, size.height() / 16);
    for (int bit = 0; bit < 16; ++bit) {
        const bool one = (frameIndex >> bit) & 1;
        painter.fillRect(bit * cell, size.height() - cell, cell - 1, cell - 1, one ? Qt::white : Qt::black);
    }
    return image;
}
