/*
 * Builds QColor values from numeric components, packed integers and hexadecimal text, dividing
 * 0-255 components by 255 for fromRgbF. The text functions strip a prefix, settle on six digits
 * and hand them to fromSixDigits, which reads each pair through integerValueFromHexString. They
 * check the length but not the characters, so six characters that are not digits still give a
 * colour.
 */
#include "ZQColor.h"

#include <limits>

namespace ZQColor {

namespace {

int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Red, green and blue from three pairs of digits; a pair that does not parse gives 0.
QColor fromSixDigits(const QString& digits, qreal alpha) {
    const auto component = [&](int index) {
        // Parsing stops at the first character that is not a digit, so the pair "1g" reads as 1.
        return integerValueFromHexString(digits.mid(index * 2, 2)) / 255.0;
    };
    return QColor::fromRgbF(component(0), component(1), component(2), alpha);
}

} // namespace

QColor colorWithRGB(qreal red, qreal green, qreal blue) {
    return QColor::fromRgbF(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

// Alpha is 0-255 here like the other components, while colorWithFloat and colorWithHex take it as
// 0-1.
QColor colorWithRGBA(qreal red, qreal green, qreal blue, qreal alpha) {
    return QColor::fromRgbF(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

QColor colorWithFloat(qreal level, qreal alpha) {
    return QColor::fromRgbF(level, level, level, alpha);
}

quint32 integerValueFromHexString(const QString& text) {
    qsizetype i = 0;
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')) && hexDigit(text[2]) >= 0)
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // Capping at every step keeps the 64-bit product from overflowing on long input:
        // "1FFFFFFFF" is held at 0xFFFFFFFF by its ninth digit and stays there.
        value = qMin<quint64>(value * 16 + digit, std::numeric_limits<quint32>::max());
    }
    return quint32(value);
}

QColor colorWithHexString(const QString& text, qreal alpha) {
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() == 3) {
        QString wide;
        // Doubling each digit widens the short form: "fa0" becomes "ffaa00", that is 255, 170, 0.
        for (QChar c : digits)
            wide += QString(2, c);
        digits = wide;
    }
    if (digits.size() != 6)
        return {};
    return fromSixDigits(digits, alpha);
}

QColor colorWithHex(quint32 hex, qreal alpha) {
    return QColor::fromRgbF(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0,
                            alpha);
}

QColor colorWithAlphaFromHex(quint32 hex) {
    return QColor::fromRgbF(((hex >> 24) & 0xFF) / 255.0, ((hex >> 16) & 0xFF) / 255.0,
                            ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
}

QColor colorWithHexColorString(const QString& text) {
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    if (text.size() <= 5)
        return black;
    // Lower-casing first lets one comparison match both "0x" and "0X".
    QString digits = text.toLower();
    if (digits.startsWith(QLatin1String("0x")))
        digits = digits.mid(2);
    else if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return black;
    return fromSixDigits(digits, 1.0);
}

} // namespace ZQColor
