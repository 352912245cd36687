/*
 * Builds the JSON texts handed to the detection kit, one for creating a detector and one for
 * starting a recording. Both builders collect their fields in a variant map and pass it to one
 * shared writer, which wraps it under "vad", checks the nested values and then serializes. A value
 * that JSON cannot hold gives a logged warning and no text, so callers must be ready for an empty
 * optional.
 */
#include "ZQVadConfiguration.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Why the value cannot be written as JSON, or an empty text when it can.
QString jsonProblem(const QVariant& value) {
    // Maps and lists are searched recursively and the first problem ends the search. The check has
    // to come before the conversion, because Qt's JSON classes turn NaN and infinity into null
    // without reporting it.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
        return {};
    case QMetaType::Float:
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) ? QString()
                                               : QStringLiteral("Invalid number value in JSON write");
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (QString problem = jsonProblem(it.value()); !problem.isEmpty())
                return problem;
        return {};
    }
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList())
            if (QString problem = jsonProblem(element); !problem.isEmpty())
                return problem;
        return {};
    default:
        return QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName()));
    }
}

} // namespace

QString ZQVadConfiguration::defaultBinPath() {
    return QStringLiteral(":/tandeo/speech/vad.bin");
}

std::optional<QString> ZQVadConfiguration::jsonStringForInit() const {
    QVariantMap info{{QStringLiteral("res"), m_binPath}};
    // Zero, negative and NaN sensitivities fail this test and leave the key out. The fraction is
    // cut off, so 0.25 gives 12.5 and is written as 12; an infinite result goes in as NaN, which
    // the writer refuses, so there is no text at all.
    if (m_sensivity > 0) {
        // Single precision as the kit's parameter is defined: 0.3 gives 15, 3.0 gives 150.
        const float seek = m_sensivity * 1000.0f / 20.0f;
        // A value past the integers is written as it is, and the kit refuses it.
        if (seek < 2147483648.0f)
            info.insert(QStringLiteral("speechLowSeek"), qint64(seek));
        else
            info.insert(QStringLiteral("speechLowSeek"), std::isfinite(seek) ? double(seek) : double(NAN));
    }
    if (m_sampleRate > 0)
        info.insert(QStringLiteral("sampleRate"), m_sampleRate);
    return jsonStringForInfo(info);
}

std::optional<QString> ZQVadConfiguration::jsonStringForStart() const {
    // The negated comparison makes NaN count as no duration too.
    if (!(m_refDuration > 0))
        return std::nullopt;
    return jsonStringForInfo(QVariantMap{{QStringLiteral("refDuration"), double(m_refDuration)}});
}

std::optional<QString> ZQVadConfiguration::jsonStringForInfo(const std::optional<QVariantMap>& info) {
    if (!info)
        return std::nullopt;
    const QVariantMap wrapped{{QStringLiteral("vad"), *info}};
    if (const QString problem = jsonProblem(wrapped); !problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ZQVadConfiguration JSON Error:%1").arg(problem);
        return std::nullopt;
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(wrapped)).toJson(QJsonDocument::Indented));
}
