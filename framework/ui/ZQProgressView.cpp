#include "ZQProgressView.h"

#include <QPainter>
#include <QResizeEvent>

ZQProgressView::ZQProgressView(QWidget* parent)
    : QWidget(parent)
    , m_tintColor(QColor::fromRgbF(59 / 255.0, 130 / 255.0, 1.0, 1.0)) {}

void ZQProgressView::setProgress(qreal progress) {
    m_progress = qBound(0.0, progress, 1.0);
    update();
}

void ZQProgressView::setProgressTintColor(const QColor& color) {
    m_tintColor = color;
    update();
}

void ZQProgressView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLine();
}

void ZQProgressView::layoutLine() {
    if (width() == m_latestWidth)
        return;
    m_latestWidth = width();
    // The line stays open: a closed one would run back to its start, and the
    // drawn fraction of its length would then be twice the progress.
    m_line = QPainterPath(QPointF(0, LineWidth / 2));
    m_line.lineTo(m_latestWidth, LineWidth / 2);
}

void ZQProgressView::paintEvent(QPaintEvent*) {
    layoutLine();
    if (m_progress <= 0 || m_line.isEmpty())
        return;
    QPainter painter(this);
    // The 2 px band sits on the bottom edge, where the lower-left origin puts it.
    painter.translate(0, height() - LineWidth);
    QPen pen(m_tintColor, LineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(m_line.pointAtPercent(0), m_line.pointAtPercent(m_progress));
}
