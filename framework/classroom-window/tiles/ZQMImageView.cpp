/*
 * Draws one pixmap into a target rectangle that depends on the scaling mode, with a painter
 * transform for the extra scale. The setters only store their value and ask for a repaint; the
 * geometry is worked out afresh at each paint, so a resize needs no handling of its own.
 */
#include "ZQMImageView.h"

#include <QPainter>
#include <QPainterPath>

ZQMImageView::ZQMImageView(Scaling scaling, QWidget* parent)
    : QWidget(parent)
    , m_scaling(scaling) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZQMImageView::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

void ZQMImageView::setImage(const QImage& image) {
    setImage(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void ZQMImageView::setImageScale(qreal scale) {
    m_imageScale = scale;
    update();
}

void ZQMImageView::setCornerRadius(qreal radius) {
    m_cornerRadius = radius;
    update();
}

QRectF ZQMImageView::imageRect() const {
    const QRectF bounds(rect());
    if (m_scaling == Scaling::Stretch || m_image.isNull())
        return bounds;
    // An image of 200 x 100 in a view of 100 x 100 becomes 100 x 50 and lands at (0, 25).
    const QSizeF fitted = m_image.deviceIndependentSize().scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void ZQMImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        // Set before the transform below, so the rounded corners stay with the view and do not
        // grow with the image scale.
        painter.setClipPath(clip);
    }
    const QRectF target = imageRect();
    if (m_imageScale != 1.0) {
        const QPointF centre = target.center();
        painter.translate(centre);
        painter.scale(m_imageScale, m_imageScale);
        painter.translate(-centre);
    }
    painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}
