#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

// Where a window may lie: the main screen's visible area (without panels and
// docks) and the window's frame (title bar, borders), so that the content a
// window may have is the visible area less its frame.
struct ZQScreenArea {
    QRect visibleFrame;
    QMargins frameMargins;

    QRect contentRect() const { return visibleFrame.marginsRemoved(frameMargins); }

    // The primary screen's available geometry and the window's frame as far as
    // the window system has told it (none before the window was first shown).
    static ZQScreenArea standard(const QWidget* window);

    // The content size for a width-to-height ratio: the area's height and its
    // width by the ratio on a landscape area, unless that is wider than the
    // visible frame; otherwise the area's width and its height by the ratio.
    static QSize fitRatio(const QSize& content, double ratio, int visibleWidth);
    // Gives the window's content the size and centres its frame on the visible area.
    static void resizeAndCentre(QWidget* window, const QSize& content, const ZQScreenArea& area);
};

// The screen area a window is laid out in; tests hand in fixed ones.
using ZQScreenAreaSource = std::function<ZQScreenArea(const QWidget* window)>;
