/*
 * Converts widget frames between Qt's downward y and a lower-left origin, and removes or restacks
 * child widgets. The getters read live Qt geometry; the setters fetch the values they keep through
 * those getters and end in applyFrame, which converts back. Both directions ask isFlipped, so the
 * parent's property must not change between a read and the write built on it. Nothing is cached:
 * resizing an unflipped parent changes the y reported for a child that did not move.
 */
#include "ZQViewHelpers.h"

#include <QVariant>
#include <QWidget>

namespace Frame {

namespace {

// Moves and resizes the widget to a frame given in the parent's convention.
void applyFrame(QWidget* view, qreal originX, qreal originY, qreal w, qreal h) {
    const int width = qRound(w);
    const int height = qRound(h);
    int qtY = qRound(originY);
    // The flip uses the rounded height that is also set, so the lower edge stays exact. In a
    // parent 100 high, y 10 and height 20 give Qt y 70, and top reads back 100 - (70 + 20) = 10.
    if (!isFlipped(view))
        qtY = view->parentWidget()->height() - (qtY + height);
    view->setGeometry(qRound(originX), qtY, width, height);
}

} // namespace

bool isFlipped(const QWidget* view) {
    const QWidget* parent = view->parentWidget();
    // False guarantees a non-null parent, which top and applyFrame rely on when they read its
    // height. An unset property reads as false.
    return !parent || view->isWindow() || parent->property("flipped").toBool();
}

qreal left(const QWidget* view) {
    return view->x();
}
qreal x(const QWidget* view) {
    return view->x();
}

qreal top(const QWidget* view) {
    if (isFlipped(view))
        return view->y();
    return view->parentWidget()->height() - (view->y() + view->height());
}

qreal y(const QWidget* view) {
    return top(view);
}
qreal right(const QWidget* view) {
    return x(view) + width(view);
}
qreal bottom(const QWidget* view) {
    return top(view) + height(view);
}
qreal width(const QWidget* view) {
    return view->width();
}
qreal height(const QWidget* view) {
    return view->height();
}
QPointF origin(const QWidget* view) {
    return {x(view), y(view)};
}
QSizeF size(const QWidget* view) {
    return {width(view), height(view)};
}

void setLeft(QWidget* view, qreal value) {
    applyFrame(view, value, y(view), width(view), height(view));
}
void setX(QWidget* view, qreal value) {
    setLeft(view, value);
}
void setTop(QWidget* view, qreal value) {
    applyFrame(view, x(view), value, width(view), height(view));
}
void setY(QWidget* view, qreal value) {
    setTop(view, value);
}
void setRight(QWidget* view, qreal value) {
    setLeft(view, value - width(view));
}
void setBottom(QWidget* view, qreal value) {
    setTop(view, value - height(view));
}
void setWidth(QWidget* view, qreal value) {
    applyFrame(view, x(view), y(view), value, height(view));
}
void setHeight(QWidget* view, qreal value) {
    applyFrame(view, x(view), y(view), width(view), value);
}

void setOrigin(QWidget* view, const QPointF& value) {
    applyFrame(view, value.x(), value.y(), width(view), height(view));
}

void setSize(QWidget* view, const QSizeF& value) {
    applyFrame(view, x(view), y(view), value.width(), value.height());
}

} // namespace Frame

namespace ZQ_Attach {

void removeFromSuperview(QWidget* view) {
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    // With its parent gone nothing else owns the widget, so this call is what frees it.
    view->deleteLater();
}

void removeAllSubviews(QWidget* view) {
    // The list is a copy, so detaching subviews does not disturb the loop.
    const auto subviews = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* subview : subviews)
        removeFromSuperview(subview);
}

} // namespace ZQ_Attach

namespace Math {

namespace {

bool isSubview(const QWidget* receiver, const QWidget* view) {
    return view && !view->isWindow() && view->parentWidget() == receiver;
}

} // namespace

void zq_sendToBehindWithView(QWidget* receiver, QWidget* view, QWidget* sibling) {
    if (!receiver || !isSubview(receiver, view) || (sibling && !isSubview(receiver, sibling)))
        return;
    // Re-adding relative to itself finds the sibling gone and lands on top, as with no sibling.
    if (!sibling || sibling == view) {
        view->raise();
        return;
    }
    // children() lists subviews bottom first; find the one directly above the sibling.
    QWidget* above = nullptr;
    bool seenSibling = false;
    for (QObject* child : receiver->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // The view itself is skipped, or one already in place would be found as its own upper
        // neighbour.
        if (!widget || widget == view || widget->isWindow())
            continue;
        if (seenSibling) {
            above = widget;
            break;
        }
        // With A, B, C bottom first, moving A above B finds C, and stacking A under C gives B, A,
        // C.
        seenSibling = widget == sibling;
    }
    if (above)
        view->stackUnder(above);
    else
        view->raise();
}

void zq_bringToFrontWithView(QWidget* receiver, QWidget* view) {
    if (receiver && isSubview(receiver, view))
        view->raise();
}

} // namespace Math
