/*
 * Draws a flat button out of a coloured rectangle and a child label. The mouse, hover and
 * selection handlers choose one of the stored colours and pass it to showBackground, which keeps
 * it in m_background and asks for a repaint; paintEvent only fills with that colour. A click is a
 * left press followed by a left release inside the rectangle, with m_pressed linking the two.
 */
#include "ZQChineseCmdItem.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ZQChineseCmdItem::ZQChineseCmdItem(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_titleLabel(Math::labelWithString(title, this)) {
    Math::zq_setFontSize(m_titleLabel, TitleFontSize);
    PanelText::setColor(m_titleLabel, Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    // The label only shows the title; presses belong to the button.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutTitle();
}

void ZQChineseCmdItem::setZq_selected(bool selected) {
    m_selected = selected;
    showBackground(selected && m_selectColor.isValid() ? m_selectColor : m_normalColor);
}

// Replaces whatever background is showing, even that of a selection, so it belongs before
// selecting.
void ZQChineseCmdItem::setNormalColor(const QColor& color) {
    m_normalColor = color;
    showBackground(color);
}

void ZQChineseCmdItem::showBackground(const QColor& color) {
    m_background = color;
    update();
}

// Selection is tested first, so a selected item gets its select colour back even under the
// pointer.
void ZQChineseCmdItem::showRestingLook(bool pointerInside) {
    if (m_selected)
        setZq_selected(true);
    else if (pointerInside && m_hoverColor.isValid() && isActiveWindow())
        showBackground(m_hoverColor);
    else
        showBackground(m_normalColor);
}

void ZQChineseCmdItem::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (!m_background.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void ZQChineseCmdItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTitle();
}

void ZQChineseCmdItem::layoutTitle() {
    const int width = qMin(TitleMaxWidth, this->width());
    const int lineHeight = m_titleLabel->fontMetrics().lineSpacing();
    // The wrapped height is capped at two lines: with a line spacing of 18, a title that needs
    // three lines gets 36 instead of 54. qMax keeps the width asked about at 1 or more while the
    // item has none.
    const int height = qMin(m_titleLabel->heightForWidth(qMax(width, 1)), 2 * lineHeight);
    m_titleLabel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void ZQChineseCmdItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    if (m_highlightColor.isValid())
        showBackground(m_highlightColor);
    event->accept();
}

void ZQChineseCmdItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Dragging off the button before letting go is how a user takes a click back.
    const bool inside = rect().contains(event->position().toPoint());
    // The resting look is set before the signal, so a colour change made by a connected slot, such
    // as selecting this item, is not painted over.
    showRestingLook(inside);
    if (inside)
        emit clicked();
}

void ZQChineseCmdItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!m_selected && m_hoverColor.isValid() && isActiveWindow())
        showBackground(m_hoverColor);
}

void ZQChineseCmdItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!m_selected && m_hoverColor.isValid() && isActiveWindow())
        showBackground(m_normalColor);
}
