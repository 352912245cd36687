#include "ui/ZQFont.h"

#include <QApplication>

namespace ZQFont {

QFont system(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    if (size > 0)
        font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace ZQFont
