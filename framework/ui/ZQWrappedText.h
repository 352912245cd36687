#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

class QPainter;

// A text laid out in lines of a given width the way the panels' wrapping texts
// are: lines break at word boundaries, and a word wider than a line (a pasted
// link) breaks between characters, so nothing sticks out at the right. Each
// line counts the font's leading. Measuring and drawing go through the same
// layout, so a frame sized by `size()` holds exactly what `draw` paints.
class ZQWrappedText {
public:
    ZQWrappedText(const QString& text, const QFont& font, qreal width);
    ZQWrappedText(const ZQWrappedText&) = delete;
    ZQWrappedText& operator=(const ZQWrappedText&) = delete;

    // The widest line's width and the lines' total height.
    QSizeF size() const { return m_size; }
    int lineCount() const;
    // Paints the lines with their top left at `topLeft`, in the painter's pen.
    void draw(QPainter* painter, const QPointF& topLeft) const;

private:
    QTextLayout m_layout;
    QSizeF m_size;
};
