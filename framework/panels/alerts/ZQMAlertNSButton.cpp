/*
 * Draws a button from a stored look and changes that look as mouse events move it between states.
 * The mouse handlers call setButtonState(), which ignores a repeated state and otherwise has
 * updateLook() copy the state's colours and radius into the fields that paintEvent() reads. A
 * button made without a parent gets its first look only when it is put into one, so its colours
 * should be set before that.
 */
#include "ZQMAlertNSButton.h"

#include "ui/ZQFont.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ZQMAlertNSButton::ZQMAlertNSButton(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFontColor(m_normalColor, m_size);
    if (parent)
        updateLook();
}

ZQMAlertNSButton::ZQMAlertNSButton(const QRect& frame, QWidget* parent)
    : ZQMAlertNSButton(parent) {
    setGeometry(frame);
}

// Forgetting the old colour gets past the same-colour check in setFontColor(). Without that, a
// size changed since the last title would not reach the font.
void ZQMAlertNSButton::setTitle(const QString& title) {
    setText(title);
    // A new title starts unstyled.
    m_titleColor = QColor();
    m_titleSize = 0;
    setFontColor(m_normalColor, m_size);
}

void ZQMAlertNSButton::setFontColor(const QColor& color, qreal size) {
    if (text().isEmpty() || m_titleColor == color)
        return;
    m_titleColor = color;
    m_titleSize = size;
    // The title's size is the button's font, which draws and measures it.
    setFont(ZQFont::system(size));
    update();
}

void ZQMAlertNSButton::setButtonState(uint state) {
    if (state == m_buttonState)
        return;
    m_buttonState = state;
    // This mirrors the state, so moving on to Hover or Normal also ends the selection.
    m_selected = state == Selected;
    updateLook();
}

// The state is a plain uint, and the default branch gives Normal and any value outside the enum
// the normal look.
void ZQMAlertNSButton::updateLook() {
    switch (m_buttonState) {
    case Hover:
        setFontColor(m_hoverColor, m_size);
        m_cornerRadius = m_cornerHoverRadius;
        m_background = m_backgroundHoverColor;
        break;
    case Highlight:
        setFontColor(m_highlightColor, m_size);
        m_cornerRadius = m_cornerHighlightRadius;
        m_background = m_backgroundHighlightColor;
        break;
    case Selected:
        setFontColor(m_selectedColor, m_size);
        m_cornerRadius = m_cornerSelectedRadius;
        m_background = m_backgroundSelectedColor;
        break;
    default:
        setFontColor(m_normalColor, m_size);
        m_cornerRadius = m_cornerNormalRadius;
        m_background = m_backgroundNormalColor;
        break;
    }
    update();
}

QSize ZQMAlertNSButton::sizeHint() const {
    // Leaves 12 pixels on either side of the title and 6 above and below: a title of 60 by 18 asks
    // for 84 by 30.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return text + QSize(24, 12);
}

bool ZQMAlertNSButton::event(QEvent* event) {
    // Applies the colours set while the button had no parent. Being taken out of a parent changes
    // nothing.
    if (event->type() == QEvent::ParentChange && parentWidget())
        updateLook();
    return QAbstractButton::event(event);
}

void ZQMAlertNSButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // The clip also holds the title inside the rounded corners.
    painter.setClipPath(shape);
    if (m_background.isValid())
        painter.fillPath(shape, m_background);
    if (text().isEmpty())
        return;
    painter.setPen(m_titleColor.isValid() ? m_titleColor : palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void ZQMAlertNSButton::enterEvent(QEnterEvent*) {
    m_hover = true;
    setButtonState(Hover);
}

void ZQMAlertNSButton::leaveEvent(QEvent*) {
    m_hover = false;
    setButtonState(Normal);
}

// The base handler is not called, so QAbstractButton's own pressed state and signals stay out of
// play and the click comes from mouseReleaseEvent() alone.
void ZQMAlertNSButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    m_mouseUp = false;
    if (isEnabled())
        setButtonState(Highlight);
}

void ZQMAlertNSButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_mouseUp = true;
    if (isEnabled() && rect().contains(event->position().toPoint())) {
        // The look is settled before the signal goes out, since a slot may take the button down;
        // no member is touched after it. A release outside the button leaves the look to
        // leaveEvent().
        setButtonState(Normal);
        emit clicked(false);
    }
}

void ZQMAlertNSButton::mouseMoveEvent(QMouseEvent* event) {
    // The button follows the pointer through enter and leave alone.
    event->accept();
}
