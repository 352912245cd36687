#include "ZQMButton.h"

#include "ZQControlHelpers.h"

#include <QPainter>
#include <QVariantAnimation>
#include <iterator>

ZQMButton::ZQMButton(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

ZQMButton* ZQMButton::withImageName(const QString& normalName, const QString& hoverName,
                                    const QString& bundle, QWidget* parent) {
    auto* button = new ZQMButton(parent);
    button->resetImageName(normalName, hoverName, bundle);
    return button;
}

void ZQMButton::resetImageName(const QString& normalName, const QString& hoverName, const QString& bundle) {
    m_imgNormal = Math::imageByName(normalName, bundle);
    m_imgHover = Math::imageByName(hoverName, bundle);
    showImage(m_imgNormal);
}

void ZQMButton::setSelected(bool selected) {
    m_selected = selected;
    showImage(selected ? m_imgSelected : m_imgNormal);
}

void ZQMButton::animationStart() {
    if (!m_bounce) {
        m_bounce = new QVariantAnimation(this);
        // Evenly spaced key frames, as a key-frame animation without key times plays them.
        const qreal frames[] = {1.1, 1.0, 0.9, 1.0, 1.2, 1.0};
        const int last = int(std::size(frames)) - 1;
        for (int i = 0; i <= last; ++i)
            m_bounce->setKeyValueAt(qreal(i) / last, frames[i]);
        m_bounce->setDuration(BounceDurationMs);
        connect(m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_scale = value.toReal();
            update();
        });
        connect(m_bounce, &QVariantAnimation::finished, this, [this] {
            m_scale = 1.0;
            update();
        });
    }
    m_bounce->stop();
    m_bounce->start();
}

QSize ZQMButton::sizeHint() const {
    return m_image.isNull() ? QSize(16, 16) : m_image.deviceIndependentSize().toSize();
}

void ZQMButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    // The bounce scales about the centre; the image fills the bounds on both axes independently.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawPixmap(rect(), m_image);
}

bool ZQMButton::tracksPointer() const {
    return isActiveWindow();
}

void ZQMButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (m_selected || !tracksPointer())
        return;
    if (!m_imgHover.isNull())
        showImage(m_imgHover);
    if (m_colorHover.isValid()) {
        m_background = m_colorHover;
        update();
    }
    if (m_autoScale)
        animationStart();
}

void ZQMButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (m_selected || !tracksPointer())
        return;
    if (!m_imgNormal.isNull())
        showImage(m_imgNormal);
    if (m_colorNormal.isValid()) {
        m_background = m_colorNormal;
        update();
    }
}

void ZQMButton::showImage(const QPixmap& image) {
    m_image = image;
    update();
}
