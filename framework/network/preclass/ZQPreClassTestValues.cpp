/*
 * Reads the number a text begins with and ignores the rest: ".5x" gives 0.5, and "1e" gives 1
 * because an exponent needs digits.
 */
#include "ZQPreClassTestValues.h"

#include <QRegularExpression>

namespace ZQPreClassTestValues {

double floatValue(const QString& text) {
    static const QRegularExpression leading(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

} // namespace ZQPreClassTestValues
