/*
 * Scales and centre-cuts a picture: 640x480 asked for at 640x360 stays unscaled and loses 60 rows
 * at top and bottom.
 */
#include "ZQRtcCameraFrame.h"

namespace ZQRtcCameraFrame {

QImage filled(const QImage& picture, const QSize& size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint corner((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return scaled.copy(QRect(corner, size));
}

} // namespace ZQRtcCameraFrame
