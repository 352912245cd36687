/*
 * Converts a record to its stored JSON object and back. fillWithInfo() reads dates through
 * parseDate() and toJson() writes them through formatDate(), so a change to the text form must be
 * made in both. Malformed input never throws here: it ends in a cleared expiry, which makes the
 * record invalid.
 */
#include "ZQRoomStrategyItem.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const char* const RoomIdKey = "roomID";
const char* const ExpireDateKey = "expireDate";

// A stored flag is the number 1 or 0; a JSON boolean means the same.
std::optional<bool> flagOf(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    // Every number but 0 reads as true, so 2 does as well.
    if (value.isDouble())
        return value.toDouble() != 0;
    return std::nullopt;
}

} // namespace

bool ZQRoomStrategyItem::fillWithInfo(const QJsonObject& info) {
    bool sound = true;
    if (info.contains(QLatin1String(RoomIdKey))) {
        const QJsonValue id = info.value(QLatin1String(RoomIdKey));
        // Text is taken as it is and a whole number becomes text, 42 giving "42". For 42.5
        // toInteger() gives 0, the comparison fails and the field is unsound.
        if (id.isString())
            roomID = id.toString();
        else if (id.isDouble() && id.toDouble() == static_cast<double>(id.toInteger()))
            roomID = QString::number(id.toInteger());
        else
            sound = false;
    }
    if (info.contains(QLatin1String(m_flagKey))) {
        if (const auto value = flagOf(info.value(QLatin1String(m_flagKey))))
            flag = *value;
        else
            sound = false;
    }
    if (info.contains(QLatin1String(ExpireDateKey))) {
        const QJsonValue date = info.value(QLatin1String(ExpireDateKey));
        const auto parsed = date.isString() ? parseDate(date.toString()) : std::nullopt;
        if (parsed)
            expireDate = *parsed;
        else
            sound = false;
    }
    // Done after all fields, so that a good date cannot keep a record with a malformed flag valid.
    if (!sound)
        expireDate = QDateTime();
    return sound;
}

QJsonObject ZQRoomStrategyItem::toJson(const QDateTime& zone) const {
    QJsonObject json{{QLatin1String(RoomIdKey), roomID}, {QLatin1String(m_flagKey), flag ? 1 : 0}};
    if (expireDate.isValid())
        json.insert(QLatin1String(ExpireDateKey), formatDate(expireDate, zone));
    return json;
}

QString ZQRoomStrategyItem::formatDate(const QDateTime& date, const QDateTime& zone) {
    const QDateTime local = date.toTimeZone(zone.timeZone());
    const int offsetMinutes = local.offsetFromUtc() / 60;
    // The sign is written separately, so the digits need the absolute value: -210 minutes gives 3
    // and 30, hence "-0330".
    const int magnitude = qAbs(offsetMinutes);
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("%1%2%3")
               .arg(offsetMinutes < 0 ? '-' : '+')
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> ZQRoomStrategyItem::parseDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(3).toInt();
    const int minutes = match.captured(4).toInt();
    // The pattern admits any digits, so an offset such as "+9975" is turned away here.
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int offset = (match.captured(2) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60);
    // The pattern checks digits only; a date like 2024-02-30 matches it but fails here.
    QDateTime wall = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!wall.isValid())
        return std::nullopt;
    // Only the date and time of the parsed value are kept, joined to the offset from the text.
    return QDateTime(wall.date(), wall.time(), QTimeZone(offset));
}
