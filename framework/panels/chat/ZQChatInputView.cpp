/*
 * Turns Return into a send request and paints its own placeholder. Whether that shows depends on
 * text and focus, so both focus handlers ask for a repaint.
 */
#include "ZQChatInputView.h"

#include "ui/ZQColor.h"
#include "ui/ZQFont.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr QPointF PlaceholderOrigin{4, 2};
constexpr int PlaceholderFontSize = 14;

} // namespace

ZQChatInputView::ZQChatInputView(QWidget* parent)
    : QPlainTextEdit(parent) {}

QString ZQChatInputView::placeholder() {
    return QStringLiteral("Please enter a message\u2026");
}

bool ZQChatInputView::showsPlaceholder() const {
    return document()->isEmpty() && !hasFocus();
}

// Return and keypad Enter never reach the base class, with or without modifiers, so typing cannot
// add a line break.
void ZQChatInputView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit insertNewlineRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ZQChatInputView::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!showsPlaceholder())
        return;
    // A scroll area paints its content on the viewport, not on the widget itself.
    QPainter painter(viewport());
    painter.setFont(ZQFont::system(PlaceholderFontSize));
    painter.setPen(ZQColor::colorWithRGB(172, 174, 178));
    painter.drawText(QRectF(PlaceholderOrigin, QSizeF(viewport()->width(), viewport()->height())),
                     Qt::AlignLeft | Qt::AlignTop, placeholder());
}

void ZQChatInputView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // The base class need not repaint the placeholder's whole area, so the full viewport is
    // refreshed.
    viewport()->update();
}

void ZQChatInputView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}
