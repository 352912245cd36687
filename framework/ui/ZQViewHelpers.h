#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

// Frame accessors in the classic desktop convention: the origin is the lower
// left corner inside the parent, unless the parent is flipped. A widget whose
// parent carries the dynamic property "flipped" set to true, and a widget
// without a parent, measure y downwards from the top, as Qt does.
// `top` is always the origin y and `bottom` the origin y plus the height,
// whatever the orientation. Every setter keeps the other frame values.
namespace Frame {

bool isFlipped(const QWidget* view);

qreal left(const QWidget* view);
qreal x(const QWidget* view);
qreal top(const QWidget* view);
qreal y(const QWidget* view);
qreal right(const QWidget* view);
qreal bottom(const QWidget* view);
qreal width(const QWidget* view);
qreal height(const QWidget* view);
QPointF origin(const QWidget* view);
QSizeF size(const QWidget* view);

void setLeft(QWidget* view, qreal value);
void setX(QWidget* view, qreal value);
void setTop(QWidget* view, qreal value);
void setY(QWidget* view, qreal value);
void setRight(QWidget* view, qreal value);
void setBottom(QWidget* view, qreal value);
void setWidth(QWidget* view, qreal value);
void setHeight(QWidget* view, qreal value);
void setOrigin(QWidget* view, const QPointF& value);
void setSize(QWidget* view, const QSizeF& value);

} // namespace Frame

namespace ZQ_Attach {

// Takes the view out of its parent and destroys it from the event loop, so it
// may be removed from inside one of its own handlers.
void removeFromSuperview(QWidget* view);
// Qt has no shared ownership of widgets: a removed subview is destroyed
// (later, from the event loop), so callers must not keep one to add it again.
void removeAllSubviews(QWidget* view);

} // namespace ZQ_Attach

namespace Math {

// Puts `view` directly above `sibling` among the receiver's subviews (above all
// of them when `sibling` is null). Nothing happens unless `view` is a subview
// of the receiver and `sibling` is null or also one.
void zq_sendToBehindWithView(QWidget* receiver, QWidget* view, QWidget* sibling);

// Puts `view` above all the receiver's subviews when it is one of them.
void zq_bringToFrontWithView(QWidget* receiver, QWidget* view);

} // namespace Math
