/*
 * Builds fonts from the application's font, with the size rounded to whole pixels.
 */
#include "ui/ZQFont.h"

#include <QApplication>

namespace ZQFont {

QFont system(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(qRound(size > 0 ? size : StandardSize));
    font.setWeight(weight);
    return font;
}

} // namespace ZQFont
