#pragma once

#include <QRectF>

class QWidget;

// Exact frames of tile views. A tile's geometry comes in fractions of a pixel
// (a 4:3 resize, a drag of 2.5 points, bar buttons a fifth of a width apart),
// while a widget sits on whole pixels. The exact frame is kept beside the
// widget, whose geometry is that frame with each edge rounded, so that
// neighbouring views share their edges and repeated steps do not drift.
namespace ZQMTileFrame {

// Places the widget at the frame, in its parent's coordinates; a negative
// width or height counts as 0. A parent is placed before its subviews.
void setFrame(QWidget* view, const QRectF& frame);

// The frame last set, while the widget still has the geometry it gave;
// otherwise the widget's geometry.
QRectF frame(const QWidget* view);

// The pixels a frame covers: each edge rounded to the nearest whole pixel
// (halves away from zero).
QRect pixelRect(const QRectF& frame);

} // namespace ZQMTileFrame
