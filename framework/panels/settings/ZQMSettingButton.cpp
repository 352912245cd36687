/*
 * Draws a flat button by hand and keeps its own look instead of the style's. The colour setters
 * only store values; applyState() copies those of the current state into the shown title colour,
 * background and radius, which paintEvent() reads. Pointer events move the state between normal,
 * hover and pressed, but they leave a selected button alone, so its owner has to end the selection
 * through setButtonState().
 */
#include "ZQMSettingButton.h"
#include "ui/ZQFont.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const qreal TitleDrop = 10;
const qreal ImageDrop = 30;

} // namespace

ZQMSettingButton::ZQMSettingButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFont(ZQFont::system(16));
    setMouseTracking(true);
}

ZQMSettingButton::ZQMSettingButton(const QRect& frame, QWidget* parent)
    : ZQMSettingButton(parent) {
    setGeometry(frame);
}

void ZQMSettingButton::setButtonState(quint32 state) {
    if (state == m_buttonState)
        return;
    m_buttonState = state;
    m_selected = state == Selected;
    applyState(state);
}

void ZQMSettingButton::setCanSelected(bool canSelected) {
    m_canSelected = canSelected;
    applyState(m_buttonState);
}

void ZQMSettingButton::setHasBorder(bool hasBorder) {
    m_hasBorder = hasBorder;
    applyState(m_buttonState);
}

void ZQMSettingButton::setTitle(const QString& title) {
    setText(title);
    // A new title starts in the normal colour whatever the state; the next applyState() puts the
    // state's colour back.
    m_titleColor = m_normalColor;
    update();
}

void ZQMSettingButton::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

void ZQMSettingButton::applyState(quint32 state) {
    QColor text;
    QColor back;
    switch (state) {
    case Normal:
        text = m_normalColor;
        back = m_backgroundNormalColor;
        break;
    case Hover:
        text = m_hoverColor;
        back = m_backgroundHoverColor;
        break;
    case Pressed:
        text = m_highlightColor;
        back = m_backgroundHighlightColor;
        break;
    case Selected:
        text = m_selectedColor;
        back = m_backgroundSelectedColor;
        break;
    // An unknown state leaves both colours invalid, so the checks below keep what is shown.
    default:
        break;
    }
    // An invalid colour means "not set": a press without highlight colours goes on showing the
    // hover look.
    if (text.isValid() && text != m_titleColor)
        m_titleColor = text;
    if (back.isValid())
        m_layerBackground = back;
    if (m_cornerNormalRadius != 0)
        m_layerCornerRadius = m_cornerNormalRadius;
    update();
}

// Centres one text line over the full width. At height 121 with a line of 20 the top is 50.5, or
// 60.5 once an image pushes it down.
QRectF ZQMSettingButton::titleRect() const {
    const qreal line = QFontMetricsF(font()).height();
    QRectF rect(0, (height() - line) / 2, width(), line);
    if (!m_image.isNull())
        rect.translate(0, TitleDrop);
    return rect;
}

QRectF ZQMSettingButton::imageRect() const {
    if (m_image.isNull())
        return {};
    // A plain button puts the image at the top, above a centred title.
    const QSizeF size = m_image.deviceIndependentSize();
    return QRectF((width() - size.width()) / 2, ImageDrop, size.width(), size.height());
}

void ZQMSettingButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath layer;
    layer.addRoundedRect(QRectF(rect()), m_layerCornerRadius, m_layerCornerRadius);
    painter.setClipPath(layer);
    if (m_layerBackground.isValid())
        painter.fillPath(layer, m_layerBackground);
    if (!m_image.isNull())
        painter.drawPixmap(imageRect(), m_image, QRectF(m_image.rect()));
    painter.setPen(m_titleColor);
    painter.drawText(titleRect(), Qt::AlignCenter, text());
}

void ZQMSettingButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!m_selected)
        setButtonState(Hover);
}

void ZQMSettingButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (!m_selected)
        setButtonState(Normal);
}

void ZQMSettingButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    event->accept();
    m_mouseUp = false;
    if (isEnabled() && !m_selected)
        setButtonState(Pressed);
}

void ZQMSettingButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_mouseUp = true;
    // The signal is emitted here because the base class never sees the left press or release. It
    // fires for a selected button too, and the state stays as it was until the pointer leaves or
    // the owner sets it.
    if (isEnabled())
        emit clicked(false);
}

bool ZQMSettingButton::event(QEvent* event) {
    // Colours set before the button joined its parent are only stored, so joining applies them to
    // the current state.
    if (event->type() == QEvent::ParentChange && parentWidget())
        applyState(m_buttonState);
    return QAbstractButton::event(event);
}
