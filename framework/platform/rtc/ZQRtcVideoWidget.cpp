#include "ZQRtcVideoWidget.h"

#include <QPainter>

ZQRtcVideoWidget::ZQRtcVideoWidget(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ZQRtcVideoWidget::renderVideoFrame(const QImage& frame, RenderMode mode) {
    m_frame = frame;
    m_mode = mode;
    update();
}

QRect ZQRtcVideoWidget::targetRect(const QSize& picture, const QSize& view, RenderMode mode) {
    if (picture.isEmpty() || view.isEmpty())
        return {};
    QSize scaled = picture.scaled(view, mode == Fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRect(QPoint((view.width() - scaled.width()) / 2, (view.height() - scaled.height()) / 2), scaled);
}

void ZQRtcVideoWidget::paintEvent(QPaintEvent*) {
    if (m_frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mode == Fit)
        painter.fillRect(rect(), Qt::black);
    painter.setClipRect(rect());
    painter.drawImage(targetRect(m_frame.size(), size(), m_mode), m_frame);
}
