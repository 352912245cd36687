/*
 * Builds a radial gradient from a rectangle's size and fills that rectangle with it, keeping no
 * state between calls.
 */
#include "ZQGradientLayer.h"

#include <QPainter>
#include <algorithm>

QRadialGradient ZQGradientLayer::gradientFor(const QRectF& bounds) {
    const QPointF centre = bounds.center();
    // Bounds of 400 x 400 give a radius of 400 while the corners lie about 283 away, so full
    // orange is not reached inside them.
    const float radius = float(std::min(bounds.width(), bounds.height()));
    QRadialGradient gradient(centre, radius, centre);
    gradient.setColorAt(0, QColor::fromRgbF(1.0f, 1.0f, 0.011764705882352941f, 1.0f));
    gradient.setColorAt(
        1, QColor::fromRgbF(0.9686274509803922f, 0.5450980392156862f, 0.00784313725490196f, 1.0f));
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

void ZQGradientLayer::drawInContext(QPainter& painter, const QRectF& bounds) {
    painter.fillRect(bounds, gradientFor(bounds));
}
