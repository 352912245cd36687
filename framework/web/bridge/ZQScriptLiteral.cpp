/*
 * Turns text into a quoted script literal by letting the JSON writer escape it as the single
 * element of an array.
 */
#include "ZQScriptLiteral.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ZQScriptLiteral {

QString string(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" + literal + "]"
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // JSON allows these two characters unescaped inside a string.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

} // namespace ZQScriptLiteral
