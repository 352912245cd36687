/*
 * A video tile stacks a status card under a video holder and shows one or the other by a status
 * mask. Left-button gestures run from press through move to release, and either drag the tile or
 * resize it from a corner. Two weakly held delegates grant or refuse these steps and are told of
 * the results. Gesture points and the frame are in the parent's coordinates, while corner zones
 * and cursor rectangles are in the tile's own. Pointer reports choose the cursor and signal entry
 * and exit.
 */
#include "ZQMVideoContainer.h"

#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMPointerWatch.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "ui/ZQControlHelpers.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QtNumeric>
#include <cmath>

namespace {

constexpr quint64 CameraOffBit = 4;
constexpr quint64 LimitedBit = 1;
constexpr qreal ClipCornerRadius = 2;
constexpr qreal PictureShare = 0.3;
constexpr qreal LabelFont = 12;
constexpr qreal LabelGap = 3;
constexpr qreal CardRaise = 10;
const QColor Background(60, 60, 93);
// The 4:3 of a resize step, held in single precision.
const double FourThirds = double(4.0f / 3.0f);

} // namespace

ZQMVideoContainer::ZQMVideoContainer(ZQMStatusTable status, bool redundant, qreal screenRadio,
                                     QWidget* parent, ScreenWidth screenWidth)
    : QWidget(parent)
    , m_status(std::move(status))
    , m_screenRadio(screenRadio)
    , m_screenWidth(std::move(screenWidth)) {
    setProperty("flipped", true);
    setupView(redundant);
    ZQMPassThrough::install(this);
    new ZQMPointerWatch(this, [this](const std::optional<QPointF>& point, Qt::MouseButtons buttons) {
        pointerMoved(point, buttons);
    });
}

qreal ZQMVideoContainer::mainScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Gives 0 when there is no primary screen.
    return screen ? screen->geometry().width() : 0;
}

void ZQMVideoContainer::setupView(bool redundant) {
    const qreal k = m_screenRadio;
    m_viewBottom = new QWidget(this);
    m_imgPlaceholder = new ZQMImageView(ZQMImageView::Scaling::Stretch, m_viewBottom);
    // In the redundant form both labels stay null. They are created together, so testing
    // m_labTitle elsewhere covers both.
    if (!redundant) {
        m_labTitle = new ZQMTileLabel(true, m_viewBottom);
        m_labTitle->setAlignment(Qt::AlignCenter);
        m_labTitle->setWholeFontSize(LabelFont * k);
        m_labSubtitle = new ZQMTileLabel(true, m_viewBottom);
        m_labSubtitle->setAlignment(Qt::AlignCenter);
        m_labSubtitle->setWholeFontSize(LabelFont * k);
    }
    // The video holder lies over the card: a card shows while the render host
    // is hidden, on the tile's background.
    m_viewVideoContainer = new QWidget(this);
    placeViews();
}

QRectF ZQMVideoContainer::frame() const {
    return ZQMTileFrame::frame(this);
}

void ZQMVideoContainer::setFrame(const QRectF& frame) {
    ZQMTileFrame::setFrame(this, frame);
}

void ZQMVideoContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rectangles were set for the old geometry, so a resize or a move drops them until the
    // delegate supplies new ones.
    m_cursorRects.clear();
    placeViews();
}

void ZQMVideoContainer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    m_cursorRects.clear();
}

void ZQMVideoContainer::setCursorRects(QList<CursorRect> rects) {
    m_cursorRects = std::move(rects);
}

void ZQMVideoContainer::placeViews() {
    const qreal k = m_screenRadio;
    const qreal w = width();
    const qreal h = height();
    // With k at 1, a tile 320 by 240 and texts 15 high, the picture is 72 square and the card 72 +
    // 3 + 15 + 3 + 15 = 108 high. Its top is at 120 - 10 - 54 = 56, which is 10 above a plain
    // centring. Inside the card, the title starts at 75 and the subtitle at 93.
    const qreal side = PictureShare * h;
    QSizeF title;
    QSizeF subtitle;
    qreal areaHeight = side;
    if (m_labTitle) {
        // A text wider than the tile ends in an ellipsis.
        title = m_labTitle->intrinsicSize().boundedTo(QSizeF(w, qInf()));
        subtitle = m_labSubtitle->intrinsicSize().boundedTo(QSizeF(w, qInf()));
        areaHeight = side + LabelGap * k + title.height() + LabelGap * k + subtitle.height();
    }
    // The labels and the picture are children of this widget, so their frames below are relative
    // to the card and not to the tile.
    ZQMTileFrame::setFrame(m_viewBottom, QRectF(0, h / 2 - CardRaise * k - areaHeight / 2, w, areaHeight));
    ZQMTileFrame::setFrame(m_imgPlaceholder, QRectF((w - side) / 2, 0, side, side));
    if (m_labTitle) {
        const qreal titleTop = side + LabelGap * k;
        const qreal subtitleTop = titleTop + title.height() + LabelGap * k;
        ZQMTileFrame::setFrame(m_labTitle, QRectF(QPointF((w - title.width()) / 2, titleTop), title));
        ZQMTileFrame::setFrame(m_labSubtitle,
                               QRectF(QPointF((w - subtitle.width()) / 2, subtitleTop), subtitle));
    }
    ZQMTileFrame::setFrame(m_viewVideoContainer, QRectF(0, 0, w, h));
    if (m_viewVideo)
        ZQMTileFrame::setFrame(m_viewVideo, QRectF(0, 0, w, h));
}

void ZQMVideoContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), ClipCornerRadius, ClipCornerRadius);
    painter.fillPath(path, Background);
}

void ZQMVideoContainer::configureVideo(QWidget* view) {
    // The tile takes the view over and destroys the one it had, so a caller must not go on using a
    // replaced view. Null just empties the holder. Passing the current view again keeps it.
    m_viewVideo = view;
    for (QWidget* child : m_viewVideoContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != view) {
            child->hide();
            // Detached at once so that the next search of the holder no longer finds it;
            // deleteLater puts off the destruction in case one of its events is still being
            // handled.
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
    if (view) {
        view->setParent(m_viewVideoContainer);
        // Qt hides a widget when it changes parent, so it has to be shown again.
        view->show();
    }
    placeViews();
}

void ZQMVideoContainer::refreshStatusBy(quint64 mask) {
    if (mask & (CameraOffBit | LimitedBit)) {
        // Camera off wins over limited: a mask of 5 looks up "4". A mask of 8 has neither bit and
        // brings the video back.
        const QString key = (mask & CameraOffBit) ? QStringLiteral("4") : QStringLiteral("1");
        const auto card = m_status.constFind(key);
        // A state without a card still hides the video; picture and texts are cleared and the
        // tile's background remains. The pointer refers into m_status, which this call leaves
        // unchanged.
        showStatus(card == m_status.constEnd() ? nullptr : &card.value());
        showContent(true);
    } else {
        showStatus(nullptr);
        showContent(false);
    }
}

void ZQMVideoContainer::showStatus(const ZQMStatusMode* mode) {
    if (mode) {
        m_imgPlaceholder->show();
        m_imgPlaceholder->setImage(mode->imgStatus());
    } else {
        m_imgPlaceholder->setImage(QPixmap());
    }
    if (m_labTitle) {
        m_labTitle->setLabelString(mode ? mode->title() : QString());
        m_labSubtitle->setLabelString(mode ? mode->subtitle() : QString());
    }
    // New texts have new sizes, so the card's height and the positions of its parts change with
    // them.
    placeViews();
}

void ZQMVideoContainer::showContent(bool on) {
    m_imgPlaceholder->setVisible(on);
    if (m_labTitle) {
        m_labTitle->setVisible(on);
        m_labSubtitle->setVisible(on);
    }
    // Card and video are exclusive: what shows the one hides the other.
    if (m_viewVideo)
        m_viewVideo->setHidden(on);
}

ZQMVideoContainer::Zone ZQMVideoContainer::getStructWithPoint(const QPointF& point) const {
    const QRectF bounds = frame();
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    const qreal x = point.x();
    const qreal y = point.y();
    // Takes a point in the tile's own coordinates. In a tile so small that the zones overlap, the
    // first match wins, so the right-hand corners come before the left-hand ones. A distance of
    // exactly CornerZone is outside the zone.
    if (y < CornerZone && w - x < CornerZone)
        return TopRight;
    if (w - x < CornerZone && h - y < CornerZone)
        return BottomRight;
    if (x < CornerZone && y < CornerZone)
        return TopLeft;
    if (x < CornerZone && h - y < CornerZone)
        return BottomLeft;
    return None;
}

bool ZQMVideoContainer::tapAnswersNoToShouldResponds() const {
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    // Without a tap delegate the answer is false, so a missing delegate does not block gestures.
    return tap && !tap->shouldResponds();
}

bool ZQMVideoContainer::mayScale() const {
    ZQMathVideoViewDelegate* video = m_delegate.get();
    // True only with a live delegate, which is why callers use m_delegate directly after this
    // check or mayMove.
    return video && video->shouldVideoViewScale();
}

bool ZQMVideoContainer::mayMove() const {
    ZQMathVideoViewDelegate* video = m_delegate.get();
    return video && video->shouldVideoViewMove();
}

void ZQMVideoContainer::mousePressEvent(QMouseEvent* event) {
    // Gestures are the left button's.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_clickCount = 1;
    // Measured in the parent because the tile moves during a drag; a point in its own coordinates
    // would shift along with it.
    const QPointF point = mapToParent(event->position());
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    const bool prohibited = tap && tap->isOnStageProhibit();
    // Dragging needs a tap delegate that allows it. On this early return m_userClick is not set
    // here, and mouseMoveEvent ignores moves while it is false.
    if (!(tap && tap->shouldDrag()) || tapAnswersNoToShouldResponds())
        return;
    m_userClick = true;
    m_scaleType = None;
    m_lastMovePoint = point;
    if (ZQMathVideoViewDelegate* video = m_delegate.get()) {
        // A press in a corner prepares a resize if the delegate allows scaling; otherwise the
        // press can begin a move.
        m_scaleType = getStructWithPoint(point - frame().topLeft());
        if (m_scaleType != None && video->shouldVideoViewScale() && tap && tap->shouldDrag())
            m_scaleDragged = true;
    }
    if (mayScale() && m_scaleDragged) {
        // While prohibited, the delegate is not told of the start, but the press is still recorded
        // so that a drag can be noticed later.
        if (!prohibited)
            m_delegate->scaleBeginPoint(this, point);
        return;
    }
    if (mayMove() && !prohibited)
        m_delegate->touchesBeganPoint(this, point);
}

void ZQMVideoContainer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The second press of a double click does nothing; its release decides.
    event->accept();
    // Qt delivers a double click as press, release, double click, release. The mark set here tells
    // the last release apart from the first.
    m_clickCount = 2;
}

void ZQMVideoContainer::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    if (tapAnswersNoToShouldResponds() || !m_userClick)
        return;
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    if (tap && tap->isOnStageProhibit()) {
        // The tile stays where it is; the flag makes the release show the alert.
        m_spliteDrgged = true;
        return;
    }
    const QPointF point = mapToParent(event->position());
    const qreal dx = point.x() - m_lastMovePoint.x();
    const qreal dy = point.y() - m_lastMovePoint.y();
    if (mayScale() && m_scaleDragged) {
        // The width follows the height, to keep 4:3.
        const qreal widthChange = m_scaleType == TopRight ? -FourThirds * dy : FourThirds * dy;
        changeFrameWithChange(widthChange, dy);
        m_lastMovePoint = point;
        return;
    }
    if (!mayMove())
        return;
    if (!m_hasDragged) {
        // Small steps add up against the press point until one passes 2 points.
        if (std::abs(dx) < MoveThreshold && std::abs(dy) < MoveThreshold)
            return;
        m_hasDragged = true;
    }
    // The first step past the threshold carries the whole distance since the press, so the tile
    // catches up with the pointer. From then on, even the smallest steps move it.
    setFrame(frame().translated(dx, dy));
    m_lastMovePoint = point;
    if (tap)
        tap->videoViewMove();
    if (ZQMathVideoViewDelegate* video = m_delegate.get())
        video->touchesMovePoint(this, point);
}

void ZQMVideoContainer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Read before the reset, so the next plain click starts from 1 again.
    const bool doubleClick = m_clickCount == 2;
    m_clickCount = 1;
    const QPointF point = mapToParent(event->position());
    ZQMathVideoViewTapDelegate* tap = m_delegateTap.get();
    bool prohibited = false;
    // The alert is for a blocked drag or a double click; a single click without a drag does not
    // raise it.
    if (m_spliteDrgged || doubleClick) {
        m_spliteDrgged = false;
        prohibited = tap && tap->isOnStageProhibit();
    }
    if (prohibited) {
        tap->showAlertIfNeed();
        return;
    }
    if (!doubleClick) {
        if (tapAnswersNoToShouldResponds())
            return;
        m_userClick = false;
        m_hasDragged = false;
        m_scaleType = None;
        m_lastMovePoint = point;
        if (mayScale() && m_scaleDragged) {
            // Cleared before the delegate is called, so the resize is already over when it hears
            // of the end.
            m_scaleDragged = false;
            m_delegate->scaleEndPoint(this, point);
            return;
        }
        if (mayMove()) {
            // On every release, moved or not.
            if (tap)
                tap->videoViewMoveEnd();
            if (ZQMathVideoViewDelegate* video = m_delegate.get())
                video->touchesEndPoint(this, point);
        }
        return;
    }
    if (tap && tap->shouldRespondsDoubleClick()) {
        tap->willSendToBack();
        if (ZQMathVideoViewDelegate* video = m_delegate.get())
            video->doubleClickPoint(this, point);
        // The delegate is fetched again because the calls above may have led to its removal.
        if (m_delegateTap.get())
            m_delegateTap->videoViewDouleClick();
    }
}

void ZQMVideoContainer::changeFrameWithChange(qreal dx, qreal dy) {
    const QRectF start = frame();
    const qreal x0 = start.x();
    const qreal y0 = start.y();
    qreal width = start.width();
    qreal height = start.height();
    ZQMathVideoViewDelegate* video = m_delegate.get();
    // The limits follow the width of the delegate's area. For 1180 the largest tile is 1180 by 885
    // and the smallest 160 by 120, both 4:3.
    const qreal area = video ? video->getPPTFrame().width() : 0;
    const qreal screen = m_screenWidth ? m_screenWidth() : 0;
    const qreal maxW = area;
    const qreal maxH = 0.75 * area;
    const qreal minW = 160 * area / 1180;
    const qreal minH = 0.75 * minW;
    qreal x = x0;
    qreal y = y0;
    switch (m_scaleType) {
    case BottomLeft:
        // The top right corner stays.
        x = x0 - dx;
        width += dx;
        height += dy;
        if (width >= maxW || height >= maxH) {
            // Old x plus old width is the right edge, so adding the excess width before cutting it
            // keeps that edge. With x 100, width 200 and dx 40, an unlimited step gives x 60 and
            // width 240, and the edge stays at 300.
            x += width - maxW;
            width = maxW;
            height = 0.75 * maxW;
        } else if (width < minW || height < minH) {
            x = x0;
            width = minW;
            height = minH;
        } else if (x <= 0) {
            // The part left of the parent is cut off: at x -8 the width loses 8 and the height 6,
            // which keeps 4:3.
            const qreal overshoot = -x;
            x = 0;
            width -= overshoot;
            height -= 0.75 * overshoot;
        }
        break;
    case BottomRight:
        // The origin stays; the right edge goes at most to the screen's width,
        // measured from the parent's left edge.
        width += dx;
        height += dy;
        if (width > maxW || height > maxH) {
            width = maxW;
            height = maxH;
        } else if (width < minW || height < minH) {
            width = minW;
            height = minH;
        } else if (width >= screen - x0) {
            // On a screen 1440 wide, a tile at x 1000 can grow to 440 by 330.
            width = screen - x0;
            height = 0.75 * (screen - x0);
        }
        break;
    case TopLeft:
        // The bottom right corner stays.
        x = x0 + dx;
        y = y0 + dy;
        width -= dx;
        height -= dy;
        if (width >= maxW || height >= maxH) {
            // Both shifts use the uncut width and height, so they must come before the sizes are
            // overwritten.
            x += width - maxW;
            y += height - maxH;
            width = maxW;
            height = maxH;
        } else if (width < minW || height < minH) {
            x = x0;
            y = y0;
            width = minW;
            height = minH;
        } else if (x <= 0) {
            const qreal overshoot = -x;
            x = 0;
            // Moving the top down by what the height loses keeps the bottom edge in place.
            y += 0.75 * overshoot;
            width -= overshoot;
            height -= 0.75 * overshoot;
        } else if (y < 0) {
            const qreal overshoot = -y;
            height -= overshoot;
            width -= 4.0 / 3.0 * overshoot;
            y = 0;
        }
        break;
    case TopRight:
        // The bottom left corner stays.
        y = y0 + dy;
        width += dx;
        height -= dy;
        if (y < 0 && height < maxH) {
            // The part above the parent is cut off: at y -6 the height loses 6 and the width 8,
            // and the bottom edge stays.
            const qreal overshoot = -y;
            height -= overshoot;
            width -= 4.0 / 3.0 * overshoot;
            y = 0;
        } else if (height >= maxH) {
            y += height - maxH;
            width = maxW;
            height = maxH;
        } else if (width >= screen - x0) {
            // The old height is still needed to find the bottom edge, so y is set before the
            // height changes.
            y += height - 0.75 * (screen - x0);
            width = screen - x0;
            height = 0.75 * (screen - x0);
        }
        // The shorter side is raised to fit the other: 400 by 270 becomes 400 by 300. As this step
        // enlarges the tile, the size limits are checked again below.
        if (const qreal ratio = width / height; ratio > FourThirds)
            height = 0.75 * width;
        else if (ratio < FourThirds)
            width = height * 4 / 3;
        if (width > maxW || height > maxH) {
            y += height - maxH;
            width = maxW;
            height = maxH;
        } else if (width < minW || height < minH) {
            y += height - minH;
            width = minW;
            height = minH;
        }
        break;
    case None:
        // No corner is held, so the frame is left untouched.
        return;
    }
    setFrame(QRectF(x, y, width, height));
}

QWidget* ZQMVideoContainer::hitTest(const QPointF& point) const {
    if (isHidden() || !frame().contains(point))
        return nullptr;
    const QWidget* deepest = childAt((point - frame().topLeft()).toPoint());
    // The point is in the parent's coordinates. The tile claims it when the topmost widget there
    // is one of its direct children, such as the bare video holder; over a deeper widget, such as
    // the video view, or over none, the answer is null.
    if (deepest && deepest->parentWidget() == this)
        return const_cast<ZQMVideoContainer*>(this);
    return nullptr;
}

std::optional<QCursor> ZQMVideoContainer::zoneCursor(const QPointF& point) const {
    // Searched from the back, so where rectangles overlap the one added last wins. They also take
    // precedence over the zones below.
    for (auto it = m_cursorRects.crbegin(); it != m_cursorRects.crend(); ++it) {
        if (it->first.contains(point))
            return it->second;
    }
    const qreal w = frame().width();
    const qreal h = frame().height();
    // A tile that may move gets the move cursor inside a margin of CursorZone and none in the
    // margin, even if it may also scale.
    if (mayMove()) {
        if (QRectF(CursorZone, CursorZone, w - 2 * CursorZone, h - 2 * CursorZone).contains(point))
            return ZQBundle::frameworkCursor("Group_edit", 0, 0);
        return std::nullopt;
    }
    if (mayScale()) {
        const QSizeF zone(CursorZone, CursorZone);
        // Opposite corners resize along the same diagonal, so they share a cursor.
        if (QRectF(QPointF(0, 0), zone).contains(point) ||
            QRectF(QPointF(w - CursorZone, h - CursorZone), zone).contains(point))
            return ZQBundle::frameworkCursor("zoom_lurd_mouse_icon_copy", 15, 15);
        if (QRectF(QPointF(w - CursorZone, 0), zone).contains(point) ||
            QRectF(QPointF(0, h - CursorZone), zone).contains(point))
            return ZQBundle::frameworkCursor("zoom_ldru_mouse_icon", 15, 15);
    }
    return std::nullopt;
}

QCursor ZQMVideoContainer::cursorAt(const QPointF& point) const {
    if (std::optional<QCursor> cursor = zoneCursor(point - frame().topLeft()))
        return *cursor;
    return parentWidget() ? parentWidget()->cursor() : QCursor();
}

void ZQMVideoContainer::pointerMoved(const std::optional<QPointF>& point, Qt::MouseButtons buttons) {
    // Cut to the parent's area, so the pointer does not count as inside over a part of the tile
    // that sticks out.
    QRectF visible = frame();
    if (parentWidget())
        visible = visible.intersected(QRectF(parentWidget()->rect()));
    const bool inside = point && isVisible() && visible.contains(*point);
    // Entry and exit count only in the active window and with no button held:
    // a dragged tile crosses the others silently, and where the pointer came
    // to rest is told at the release.
    const bool tracking = isActiveWindow() && buttons == Qt::NoButton;
    // The delegate hears of changes only, not of each pointer step. While tracking is off the
    // stored state is kept, so a difference is noticed at the first report after the button is
    // released.
    if (tracking && inside != m_pointerInside) {
        m_pointerInside = inside;
        // The delegate may set cursor rectangles on entry.
        if (inside)
            mouseEntered();
        else
            mouseExited();
    }
    if (!inside)
        return;
    // Looked up after the entry call, so rectangles set by the delegate during it already apply.
    if (std::optional<QCursor> cursor = zoneCursor(*point - frame().topLeft()))
        setCursor(*cursor);
    else
        unsetCursor();
}

void ZQMVideoContainer::mouseEntered() {
    // Entry and exit are kept quiet during a drag and while the tap delegate refuses to respond.
    if (m_hasDragged || tapAnswersNoToShouldResponds())
        return;
    if (ZQMathVideoViewTapDelegate* tap = m_delegateTap.get())
        tap->cursorMoveInVideoView();
}

void ZQMVideoContainer::mouseExited() {
    if (m_hasDragged || tapAnswersNoToShouldResponds())
        return;
    if (ZQMathVideoViewTapDelegate* tap = m_delegateTap.get())
        tap->cursorOutOfVideoView();
}
