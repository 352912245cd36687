/*
 * Lays the text out once, in the constructor, stacking the lines downwards from zero; size,
 * lineCount and draw then only read that finished layout, so a new text or width needs a new
 * object.
 */
#include "ZQWrappedText.h"

#include <QPainter>
#include <QTextOption>

ZQWrappedText::ZQWrappedText(const QString& text, const QFont& font, qreal width) {
    // The layout breaks lines only at line separators, not at newlines.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(lines);
    m_layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        // Must come before line.height() is read, or the leading would be missing from the total.
        line.setLeadingIncluded(true);
        line.setLineWidth(qMax<qreal>(0, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The natural width is the text's own extent, not the line width set above.
        widest = qMax(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    m_size = QSizeF(widest, height);
}

int ZQWrappedText::lineCount() const {
    return m_layout.lineCount();
}

void ZQWrappedText::draw(QPainter* painter, const QPointF& topLeft) const {
    m_layout.draw(painter, topLeft);
}
