#pragma once

#include <QColor>
#include <QString>

// Colours from RGB components and hexadecimal values. "No colour" is an
// invalid QColor.
namespace ZQColor {

// Components 0-255.
QColor colorWithRGB(qreal red, qreal green, qreal blue);
QColor colorWithRGBA(qreal red, qreal green, qreal blue, qreal alpha);
// Grey level and alpha 0-1.
QColor colorWithFloat(qreal level, qreal alpha);

// Hexadecimal digits at the start of the text, after an optional "0x"; 0 when
// there are none. A value too large for 32 bits reads as the largest one.
quint32 integerValueFromHexString(const QString& text);

// "#RGB", "#RRGGBB" or the same without "#"; any other length gives no colour.
QColor colorWithHexString(const QString& text, qreal alpha = 1);
// 0xRRGGBB.
QColor colorWithHex(quint32 hex, qreal alpha = 1);
// 0xRRGGBBAA.
QColor colorWithAlphaFromHex(quint32 hex);
// "RRGGBB" after an optional "0x" or "#", any case; black for anything else.
QColor colorWithHexColorString(const QString& text);

} // namespace ZQColor
