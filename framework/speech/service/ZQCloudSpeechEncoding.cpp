/*
 * Builds request texts from variant maps, either as one JSON object or as key=value pairs, where
 * valueText() picks a value's form by its type before it is escaped.
 */
#include "ZQCloudSpeechEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ZQCloudSpeech {

QString urlEncodedString(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

namespace {

QString valueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return urlEncodedString(value.toString());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toString();
    default: {
        // Unencoded, a nested value's "&" and "=" would break the pairs apart.
        const QJsonValue json = QJsonValue::fromVariant(value);
        // A list of 1 and 2 becomes the text [1,2] and then %5B1%2C2%5D. An invalid value has an
        // empty text, which leaves "key=" in the pairs.
        QByteArray text;
        if (json.isObject())
            text = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
        else if (json.isArray())
            text = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
        else
            text = value.toString().toUtf8();
        return urlEncodedString(QString::fromUtf8(text));
    }
    }
}

} // namespace

QString urlEncodedKeyValueString(const QVariantMap& dictionary) {
    QStringList pairs;
    // QVariantMap iterates in key order, so the order of insertion does not show: {"n": 3, "a b":
    // true} becomes a%20b=1&n=3.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        pairs.append(urlEncodedString(it.key()) + '=' + valueText(it.value()));
    return pairs.join('&');
}

QString jsonEncodedKeyValueString(const QVariantMap& dictionary) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact));
}

} // namespace ZQCloudSpeech
