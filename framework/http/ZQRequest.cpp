/*
 * Supplies the default reading of a reply: validResponse judges its code through replyCode and
 * integerValue, then jsonObjectFromResponseObject picks the data and parseJSON wraps it in a
 * variant.
 */
#include "ZQRequest.h"

#include <QJsonObject>
#include <cmath>

std::optional<qint64> ZQRequest::replyCode(const QJsonObject& reply) {
    return integerValue(reply.value(QLatin1String("code")));
}

std::optional<qint64> ZQRequest::integerValue(const QJsonValue& code) {
    switch (code.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        // A reply without a code therefore counts as 0, which validResponse accepts.
        return 0;
    case QJsonValue::Bool:
        return code.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double value = std::trunc(code.toDouble());
        // The bound lies just under the qint64 limit of about 9.22e18; converting a larger double
        // would be undefined.
        if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
            return std::nullopt;
        return qint64(value);
    }
    case QJsonValue::String: {
        // Leading blanks, an optional sign, then as many digits as there are.
        const QString text = code.toString().trimmed();
        qsizetype end = 0;
        if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
            ++end;
        // isDigit also accepts digits of other scripts, hence the ASCII test. "200 OK" reads as
        // 200, while "abc" leaves nothing to convert and gives 0.
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128 && end < 19)
            ++end;
        bool ok = false;
        const qint64 value = text.left(end).toLongLong(&ok);
        return ok ? value : 0;
    }
    case QJsonValue::Object:
    case QJsonValue::Array:
        break;
    }
    return std::nullopt;
}

bool ZQRequest::validResponse(const QJsonValue& response) const {
    if (!response.isObject())
        return false;
    const std::optional<qint64> code = replyCode(response.toObject());
    return code && (*code == 200 || *code == 0);
}

QJsonValue ZQRequest::jsonObjectFromResponseObject(const QJsonValue& response) const {
    return response.toObject().value(QLatin1String("data"));
}

QVariant ZQRequest::parseJSON(const QJsonValue& data) {
    if (data.isUndefined() || data.isNull())
        return {};
    return QVariant::fromValue(data);
}
