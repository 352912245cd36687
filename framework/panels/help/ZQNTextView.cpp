/*
 * Keeps a plain text within a maximum length and paints its own placeholder. Every text change
 * runs `keepWithinLimit`, which either remembers the new text as the last accepted one or puts
 * that one back. The placeholder depends on both content and focus, so focus changes repaint the
 * view too.
 */
#include "ZQNTextView.h"

#include "ui/ZQFont.h"

#include <QPainter>
#include <QSignalBlocker>

ZQNTextView::ZQNTextView(const QString& placeholder, int maxLength, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_placeholder(placeholder)
    , m_maxLength(maxLength) {
    connect(this, &QPlainTextEdit::textChanged, this, &ZQNTextView::keepWithinLimit);
}

void ZQNTextView::keepWithinLimit() {
    const QString text = toPlainText();
    // The length counts UTF-16 units, so many emoji take two. With a limit of 400, pasting 5
    // characters after 398 gives 403 and none of them stay.
    if (text.size() <= m_maxLength) {
        m_accepted = text;
        return;
    }
    // Put back the text as it was before the edit, the cursor where the edit
    // began.
    const int position = qMin(textCursor().position(), int(m_accepted.size()));
    {
        // `setPlainText` would emit `textChanged` and enter this method again. It also clears the
        // undo history.
        const QSignalBlocker blocker(this);
        setPlainText(m_accepted);
    }
    QTextCursor cursor = textCursor();
    // The restored text is shorter than the refused one, so the position is capped to its length.
    cursor.setPosition(qMin(position, int(m_accepted.size())));
    setTextCursor(cursor);
}

void ZQNTextView::setPlaceholderStyle(const QPointF& origin, int fontSize, const QColor& colour) {
    m_placeholderOrigin = origin;
    m_placeholderFontSize = fontSize;
    m_placeholderColour = colour;
    viewport()->update();
}

bool ZQNTextView::showsPlaceholder() const {
    return document()->isEmpty() && !hasFocus();
}

void ZQNTextView::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!showsPlaceholder())
        return;
    // A scroll area's content is painted on its viewport, not on the widget itself.
    QPainter painter(viewport());
    painter.setFont(ZQFont::system(m_placeholderFontSize));
    painter.setPen(m_placeholderColour);
    painter.drawText(QRectF(m_placeholderOrigin, QSizeF(viewport()->size())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}

void ZQNTextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void ZQNTextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}
