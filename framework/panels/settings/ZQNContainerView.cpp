/*
 * Accepts the presses and releases that reach it, so Qt does not pass them on to the parent
 * widget.
 */
#include "ZQNContainerView.h"

#include <QMouseEvent>

ZQNContainerView::ZQNContainerView(QWidget* parent)
    : ZQLayerView(parent) {
    setProperty("flipped", true);
}

void ZQNContainerView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ZQNContainerView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
