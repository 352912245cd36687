#pragma once

#include <QImage>
#include <QSize>

// A camera's picture as the engine sends it.
namespace ZQRtcCameraFrame {

// The picture at the size given: scaled to cover it, and cut to it around its
// centre where the shapes differ, so the face in the middle of the camera's
// view stays in the middle of the picture sent.
QImage filled(const QImage& picture, const QSize& size);

} // namespace ZQRtcCameraFrame
