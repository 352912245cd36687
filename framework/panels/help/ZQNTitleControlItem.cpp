/*
 * Acts as a flat button that emits `clicked` on a left press while it is enabled through
 * `setCanClick`. The background shows the state and changes only when `setCanClick` or
 * `setNorColor` runs, so the colours should be set before the state.
 */
#include "ZQNTitleControlItem.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQControlHelpers.h"

#include <QLabel>
#include <QMouseEvent>

ZQNTitleControlItem::ZQNTitleControlItem(const QString& title, QWidget* parent)
    : ZQLayerView(parent)
    , m_titleLabel(Math::labelWithString(title, this)) {
    Math::zq_setFontSize(m_titleLabel, 13);
    PanelText::setColor(m_titleLabel, Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
}

void ZQNTitleControlItem::setCanClick(bool canClick) {
    m_canClick = canClick;
    setBackgroundColor(canClick ? m_norColor : m_disableColor);
}

void ZQNTitleControlItem::setNorColor(const QColor& color) {
    m_norColor = color;
    // This paints the normal colour even while clicking is off, until the next `setCanClick`.
    setBackgroundColor(color);
}

void ZQNTitleControlItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ZQLayerView::mousePressEvent(event);
        return;
    }
    // A press on the disabled button is accepted too, so it doesn't travel on to the parent.
    event->accept();
    if (m_canClick)
        emit clicked();
}

void ZQNTitleControlItem::resizeEvent(QResizeEvent* event) {
    ZQLayerView::resizeEvent(event);
    m_titleLabel->setGeometry(rect());
}
