/*
 * Measures the primary screen and a window's frame, derives a content size from a ratio, and sizes
 * and centres a window including its frame.
 */
#include "ZQScreenArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

ZQScreenArea ZQScreenArea::standard(const QWidget* window) {
    ZQScreenArea area;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area.visibleFrame = screen->availableGeometry();
    // There is no window handle before the native window exists; the margins then stay zero.
    if (window && window->windowHandle())
        area.frameMargins = window->windowHandle()->frameMargins();
    return area;
}

QSize ZQScreenArea::fitRatio(const QSize& content, double ratio, int visibleWidth) {
    const double width = content.width();
    const double height = content.height();
    if (width > height && height * ratio <= visibleWidth)
        return QSize(qRound(height * ratio), content.height());
    // A 600x1000 area at ratio 1.5 becomes 600x400.
    return QSize(content.width(), qRound(width / ratio));
}

void ZQScreenArea::resizeAndCentre(QWidget* window, const QSize& content, const ZQScreenArea& area) {
    if (!window)
        return;
    window->resize(content);
    const QMargins& frame = area.frameMargins;
    // With 600 px of content and a 30 px title bar the frame is 630 px high; in 1000 px of visible
    // height it starts 185 px down.
    const QSize outer(content.width() + frame.left() + frame.right(),
                      content.height() + frame.top() + frame.bottom());
    const QRect& visible = area.visibleFrame;
    // A top-level widget is moved by its frame's corner.
    window->move(visible.x() + (visible.width() - outer.width()) / 2,
                 visible.y() + (visible.height() - outer.height()) / 2);
}
