/*
 * Shows the newest frame an engine delivers, scaled to the widget. renderVideoFrame stores frame
 * and mode and asks for a repaint; paintEvent places the picture with targetRect. The colour copy
 * m_shown is made at the first paint of a frame and reused until it is too small.
 */
#include "ZQRtcVideoWidget.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QPainter>
#include <cmath>

ZQRtcVideoWidget::ZQRtcVideoWidget(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ZQRtcVideoWidget::renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_frame = frame;
    m_mode = mode;
    // Dropping the copy makes the next paint convert the new frame; otherwise the old picture
    // would stay.
    m_shown = QImage();
    update();
}

QRect ZQRtcVideoWidget::targetRect(const QSize& picture, const QSize& view, RenderMode mode) {
    if (picture.isEmpty() || view.isEmpty())
        return {};
    // A 640x320 picture in a 160x160 view gives 160x80 at (0,40) for Fit, and 320x160 at (-80,0)
    // for Hidden.
    QSize scaled = picture.scaled(view, mode == Fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRect(QPoint((view.width() - scaled.width()) / 2, (view.height() - scaled.height()) / 2), scaled);
}

void ZQRtcVideoWidget::paintEvent(QPaintEvent*) {
    if (m_frame.isNull())
        return;
    const QRect target = targetRect(m_frame.size(), size(), m_mode);
    // In device pixels: a view on a dense screen takes more of the picture.
    const qreal ratio = devicePixelRatioF();
    const QSize needed(int(std::ceil(target.width() * ratio)), int(std::ceil(target.height() * ratio)));
    // Capped at the frame's own size, since toImage never enlarges; without the cap a view larger
    // than the picture would convert again at each paint.
    if (m_shown.isNull() || m_shown.width() < qMin(needed.width(), m_frame.size().width()) ||
        m_shown.height() < qMin(needed.height(), m_frame.size().height()))
        m_shown = m_frame.toImage(needed);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mode == Fit)
        painter.fillRect(rect(), Qt::black);
    painter.setClipRect(rect());
    painter.drawImage(target, m_shown);
}
