/*
 * Fills its rectangle with one colour and repaints when that changes; with an invalid colour, the
 * initial state, it paints nothing.
 */
#include "ZQNCardSelView.h"

#include <QPainter>

ZQNCardSelView::ZQNCardSelView(QWidget* parent)
    : QWidget(parent) {
    setProperty("flipped", true);
}

void ZQNCardSelView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void ZQNCardSelView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
