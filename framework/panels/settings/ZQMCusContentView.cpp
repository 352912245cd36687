/*
 * Closes a menu overlay when a press lands outside every direct child widget, hidden ones
 * included; detaching it before deleteLater() takes it out of its parent at once.
 */
#include "ZQMCusContentView.h"

#include <QMouseEvent>

ZQMCusContentView::ZQMCusContentView(QWidget* parent)
    : QWidget(parent) {
    setProperty("flipped", true);
}

void ZQMCusContentView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && !view->isWindow() && view->geometry().contains(at))
            return;
    }
    hide();
    setParent(nullptr);
    deleteLater();
}
