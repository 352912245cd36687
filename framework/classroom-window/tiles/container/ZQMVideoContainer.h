#pragma once

#include "ZQMStatusMode.h"
#include "ZQVideoContainerProtocol.h"
#include "classroom-window/tiles/ZQMHitTestable.h"
#include "classroom-window/tiles/ZQMWeak.h"

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class ZQMImageView;
class ZQMTileLabel;

// The movable body of a video tile: a rounded view holding the participant's
// render host, which a status card (camera off, device too weak) can cover,
// and which turns the pointer into the tile's gestures. The teacher drags a
// tile out of its slot and back, resizes a moved tile at its corners in 4:3
// within limits taken from the width of the video delegate's area, and
// double-clicks it; the pointer's entry and exit follow the tile's frame,
// whatever lies over it, in the active window while no button is held. What a
// gesture means, the two delegates answer.
//
// Geometry is the flipped parent view's (origin top left), in exact frames
// (ZQMTileFrame).
class ZQMVideoContainer : public QWidget, public ZQMHitTestable, public ZQVideoContainerProtocol {
    Q_OBJECT

public:
    // The corner of a resize.
    enum Zone : quint64 { None = 0, BottomLeft = 1, BottomRight = 2, TopLeft = 3, TopRight = 4 };

    using ScreenWidth = std::function<qreal()>;

    static constexpr qreal CornerZone = 25;
    static constexpr qreal CursorZone = 20;
    static constexpr qreal MoveThreshold = 2;

    // `screenRadio` scales the card's fonts and offsets (the classroom's
    // screen ratio); `screenWidth` is the main screen's width, the limit of a
    // widening resize. A redundant container's cards have no texts.
    ZQMVideoContainer(ZQMStatusTable status, bool redundant, qreal screenRadio, QWidget* parent = nullptr,
                      ScreenWidth screenWidth = mainScreenWidth);

    static qreal mainScreenWidth();

    ZQMathVideoViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ZQMWeak<ZQMathVideoViewDelegate> delegate) { m_delegate = delegate; }
    ZQMathVideoViewTapDelegate* delegateTap() const { return m_delegateTap.get(); }
    void setDelegateTap(ZQMWeak<ZQMathVideoViewTapDelegate> delegate) { m_delegateTap = delegate; }

    QRectF frame() const;
    void setFrame(const QRectF& frame);

    // ZQVideoContainerProtocol
    void refreshStatusBy(quint64 mask) override;
    void configureVideo(QWidget* view) override;

    // Shows the card's picture and texts; null clears the picture.
    void showStatus(const ZQMStatusMode* mode);
    // On: the card shows and the render host hides; off the other way round.
    void showContent(bool on);

    // The corner zone of a point in the container's own coordinates.
    Zone getStructWithPoint(const QPointF& point) const;
    // One step of a corner resize.
    void changeFrameWithChange(qreal dx, qreal dy);

    // A cursor over a rectangle of the container's own coordinates.
    using CursorRect = std::pair<QRectF, QCursor>;
    // Cursor rectangles its tap delegate sets while the pointer is over the
    // tile. They come before the container's own zones, a later one before an
    // earlier one where they overlap, until the container moves or is resized.
    void setCursorRects(QList<CursorRect> rects);
    const QList<CursorRect>& cursorRects() const { return m_cursorRects; }

    // ZQMHitTestable: the container takes a point of its frame whose deepest
    // view is one of its direct subviews.
    QWidget* hitTest(const QPointF& point) const override;
    QCursor cursorAt(const QPointF& point) const override;

    const ZQMStatusTable& status() const { return m_status; }
    bool userClick() const { return m_userClick; }
    bool hasDragged() const { return m_hasDragged; }
    bool scaleDragged() const { return m_scaleDragged; }
    bool spliteDrgged() const { return m_spliteDrgged; }
    Zone scaleType() const { return m_scaleType; }
    QPointF lastMovePoint() const { return m_lastMovePoint; }
    ZQMTileLabel* labTitle() const { return m_labTitle; }
    ZQMTileLabel* labSubtitle() const { return m_labSubtitle; }
    ZQMImageView* imgPlaceholder() const { return m_imgPlaceholder; }
    QWidget* viewBottom() const { return m_viewBottom; }
    QWidget* viewVideo() const { return m_viewVideo; }
    QWidget* viewVideoContainer() const { return m_viewVideoContainer; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupView(bool redundant);
    void placeViews();
    void pointerMoved(const std::optional<QPointF>& point, Qt::MouseButtons buttons);
    void mouseEntered();
    void mouseExited();
    // The cursor of the cursor rectangles, else of the zones, at a point of
    // the container's own coordinates; none outside them.
    std::optional<QCursor> zoneCursor(const QPointF& point) const;
    bool tapAnswersNoToShouldResponds() const;
    bool mayScale() const;
    bool mayMove() const;

    ZQMStatusTable m_status;
    const qreal m_screenRadio;
    const ScreenWidth m_screenWidth;
    ZQMWeak<ZQMathVideoViewDelegate> m_delegate;
    ZQMWeak<ZQMathVideoViewTapDelegate> m_delegateTap;

    bool m_userClick = false;
    bool m_hasDragged = false;
    bool m_scaleDragged = false;
    bool m_spliteDrgged = false;
    Zone m_scaleType = None;
    QPointF m_lastMovePoint;
    // Qt reports the second press of a double click as its own event; the
    // release that follows it ends the double click.
    int m_clickCount = 1;
    bool m_pointerInside = false;
    QList<CursorRect> m_cursorRects;

    ZQMTileLabel* m_labTitle = nullptr;
    ZQMTileLabel* m_labSubtitle = nullptr;
    ZQMImageView* m_imgPlaceholder = nullptr;
    QWidget* m_viewBottom = nullptr;
    QPointer<QWidget> m_viewVideo;
    QWidget* m_viewVideoContainer = nullptr;
};
