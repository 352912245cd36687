/*
 * Replaces QLabel's own measuring and painting with a ZQWrappedText built afresh on each call from
 * the current text and font. heightForWidth and paintEvent both lay out within the width left by
 * the contents margins, which keeps the measured and painted line breaks the same.
 */
#include "ZQWrapLabel.h"

#include "ZQWrappedText.h"

#include <QPainter>
#include <QtMath>

namespace {

// Wide enough that no line of a label's text wraps.
constexpr qreal Unbounded = 1e6;

} // namespace

ZQWrapLabel::ZQWrapLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QSizeF ZQWrapLabel::textSize(qreal width) const {
    if (text().isEmpty())
        return {};
    return ZQWrappedText(text(), font(), width).size();
}

int ZQWrapLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Rounding up keeps the last line whole: a text height of 33.2 takes 34 pixels plus margins.
    return qCeil(textSize(width - margins.left() - margins.right()).height()) + margins.top() +
           margins.bottom();
}

QSize ZQWrapLabel::sizeHint() const {
    const QSizeF size = textSize(Unbounded);
    const QMargins margins = contentsMargins();
    return QSize(qCeil(size.width()), qCeil(size.height())).grownBy(margins);
}

QSize ZQWrapLabel::minimumSizeHint() const {
    // The zero width lets a layout narrow the label freely, while the minimum height follows its
    // current width.
    return QSize(0, heightForWidth(width()));
}

void ZQWrapLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    const QRect box = contentsRect();
    const ZQWrappedText lines(text(), font(), box.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    lines.draw(&painter, box.topLeft());
}
