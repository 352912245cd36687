#include "ZQMTileFrame.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ZQMTileFrame {

namespace {

const char* const FrameProperty = "zq_tileFrame";
const char* const PixelsProperty = "zq_tilePixels";

int edge(qreal value) {
    // Whole pixels far beyond any screen keep the conversion defined.
    return int(std::lround(std::clamp(value, -1e7, 1e7)));
}

// Where the view's exact frame starts in its window.
QPointF originInWindow(const QWidget* view) {
    QPointF origin;
    for (const QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
        origin += frame(w).topLeft();
    return origin;
}

} // namespace

QRect pixelRect(const QRectF& frame) {
    const int left = edge(frame.x());
    const int top = edge(frame.y());
    const int right = edge(frame.x() + std::max<qreal>(frame.width(), 0));
    const int bottom = edge(frame.y() + std::max<qreal>(frame.height(), 0));
    return QRect(left, top, right - left, bottom - top);
}

void setFrame(QWidget* view, const QRectF& frame) {
    const QRectF exact(frame.topLeft(),
                       QSizeF(std::max<qreal>(frame.width(), 0), std::max<qreal>(frame.height(), 0)));
    // Edges snap to the window's pixel grid, so that a view exactly inside its
    // parent stays inside it in pixels too.
    const QPointF base = view->isWindow() ? QPointF() : originInWindow(view->parentWidget());
    const QRect pixels = pixelRect(exact.translated(base)).translated(-edge(base.x()), -edge(base.y()));
    view->setProperty(FrameProperty, exact);
    view->setProperty(PixelsProperty, pixels);
    view->setGeometry(pixels);
}

QRectF frame(const QWidget* view) {
    const QVariant stored = view->property(FrameProperty);
    if (stored.isValid() && view->property(PixelsProperty).toRect() == view->geometry())
        return stored.toRectF();
    return QRectF(view->geometry());
}

} // namespace ZQMTileFrame
