#pragma once

#include "platform/rtc/ZQRtcVideoFrame.h"

#include <QImage>
#include <QSize>
#include <QtGlobal>

// The picture of the test pattern camera: colour bars in a hue of the user's
// own, a bar that sweeps across once a second and a frame counter in
// binary, so that a picture shows whose it is and that it moves.
class ZQRtcTestPattern {
public:
    ZQRtcTestPattern() = delete;

    static QImage frame(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate);
    // The same picture drawn straight into the planes an encoder takes, so
    // sending it costs no colour conversion.
    static ZQRtcVideoFrame planes(const QSize& size, quint64 uid, qint64 frameIndex, int frameRate);
};
