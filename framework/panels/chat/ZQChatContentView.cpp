#include "ZQChatContentView.h"

#include <QPainter>

ZQChatContentView::ZQChatContentView(QWidget* parent)
    : QWidget(parent) {
    // The frame helpers measure the subviews of a flipped view from the top.
    setProperty("flipped", true);
}

void ZQChatContentView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void ZQChatContentView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
