/*
 * Keeps ordinary clicks from reaching the widgets behind it. Left and right presses, left releases
 * and context menus opened by mouse are accepted here, while other such events get QWidget's
 * default handling and can pass to the parent.
 */
#include "ZQMView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

ZQMView::ZQMView(QWidget* parent)
    : QWidget(parent) {
    // The frame helpers measure the subviews of a flipped view from the top.
    setProperty("flipped", true);
}

void ZQMView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void ZQMView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mouseReleaseEvent(event);
}

void ZQMView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse)
        event->accept();
    else
        QWidget::contextMenuEvent(event);
}
