/*
 * Paints a rounded background and border from values that the setters store; each setter requests
 * a repaint with update(), and paintEvent reads the values when Qt delivers it.
 */
#include "ZQLayerView.h"

#include <QPainter>
#include <QPainterPath>

ZQLayerView::ZQLayerView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZQLayerView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void ZQLayerView::setCornerRadius(qreal radius) {
    m_cornerRadius = radius;
    update();
}

void ZQLayerView::setBorder(qreal width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void ZQLayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    if (m_backgroundColor.isValid())
        painter.fillPath(shape, m_backgroundColor);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // The pen is centred on its path, so the edge is inset by half the width: a 2 px border
        // runs 1 px inside the bounds, and its outer half is not clipped.
        const qreal inset = m_borderWidth / 2;
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius,
                            m_cornerRadius);
        painter.strokePath(edge, QPen(m_borderColor, m_borderWidth));
    }
}
