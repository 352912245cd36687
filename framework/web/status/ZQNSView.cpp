/*
 * Fills the area being repainted with the stored colour, which starts out invalid, so a new view
 * fills nothing until it is given a valid one.
 */
#include "ZQNSView.h"

#include <QPaintEvent>
#include <QPainter>

ZQNSView::ZQNSView(QWidget* parent)
    : QWidget(parent) {}

void ZQNSView::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void ZQNSView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgroundColor);
}
