#pragma once

#include <QRadialGradient>
#include <QRectF>

class QPainter;

// The colour of the star's ring: from bright yellow at the centre to orange
// at the shorter side's length, and orange beyond.
namespace ZQGradientLayer {

QRadialGradient gradientFor(const QRectF& bounds);
// Fills the bounds with the gradient.
void drawInContext(QPainter& painter, const QRectF& bounds);

} // namespace ZQGradientLayer
