/*
 * Turns resume data into compact JSON and back, and reads the byte range a server answers with.
 * Reading is all or nothing: the helpers `count`, `text` and `digits` return no value for input
 * they do not accept, and one such result rejects the whole record or header. Callers therefore
 * never see a half-filled value.
 */
#include "ZQCDResumeRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// JSON numbers are doubles: counts beyond 2^53 would not come back exact.
constexpr double kLargestCount = 9007199254740992.0;

std::optional<qint64> count(const QJsonValue& value, qint64 lowest) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < double(lowest) ||
        number > kLargestCount)
        return std::nullopt;
    return qint64(number);
}

std::optional<QByteArray> text(const QJsonObject& object, const char* key, bool required) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Only an absent field may be skipped: an optional one that is present as null or a number
    // still fails.
    if (value.isUndefined() && !required)
        return QByteArray();
    if (!value.isString())
        return std::nullopt;
    return value.toString().toUtf8();
}

// Digits only, without sign or spaces, and short enough not to overflow.
std::optional<qint64> digits(QByteArrayView text) {
    // Eighteen nines stay below the qint64 limit of about 9.22e18, while nineteen digits could
    // pass it.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool ZQCDResumeRecord::hasStrongETag() const {
    return !etag.isEmpty() && !etag.startsWith("W/");
}

// With the ETag `W/"a"` and a date, the date is returned; with that ETag alone, the result is
// empty.
QByteArray ZQCDResumeRecord::ifRange() const {
    if (hasStrongETag())
        return etag;
    return lastModified;
}

QByteArray ZQCDResumeRecord::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("v"), Version);
    object.insert(QStringLiteral("url"), QString::fromUtf8(url));
    object.insert(QStringLiteral("received"), double(received));
    object.insert(QStringLiteral("total"), double(total));
    object.insert(QStringLiteral("etag"), QString::fromUtf8(etag));
    object.insert(QStringLiteral("lastModified"), QString::fromUtf8(lastModified));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ZQCDResumeRecord> ZQCDResumeRecord::fromJson(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<qint64> version = count(object.value(QLatin1String("v")), 0);
    if (!version || *version != Version)
        return std::nullopt;
    const std::optional<QByteArray> url = text(object, "url", true);
    const std::optional<qint64> received = count(object.value(QLatin1String("received")), 0);
    const std::optional<qint64> total = count(object.value(QLatin1String("total")), -1);
    const std::optional<QByteArray> etag = text(object, "etag", false);
    const std::optional<QByteArray> lastModified = text(object, "lastModified", false);
    if (!url || url->isEmpty() || !received || !total || !etag || !lastModified)
        return std::nullopt;
    // A total of -1 skips this check. Otherwise 500 received of 400 is refused, while 400 of 400
    // is accepted.
    if (*total >= 0 && *received > *total)
        return std::nullopt;
    ZQCDResumeRecord record;
    record.url = *url;
    record.received = *received;
    record.total = *total;
    record.etag = *etag;
    record.lastModified = *lastModified;
    return record;
}

std::optional<ZQCDContentRange> ZQCDContentRange::parse(const QByteArray& header) {
    const QByteArray value = header.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.left(space).toLower() != "bytes")
        return std::nullopt;
    const QByteArray rangeText = value.mid(space + 1).trimmed();
    const qsizetype dash = rangeText.indexOf('-');
    const qsizetype slash = rangeText.indexOf('/');
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    const std::optional<qint64> first = digits(QByteArrayView(rangeText).first(dash));
    // For `100-499/500` the dash is at 3 and the slash at 7, so three characters from index 4 give
    // 499, and the rest from index 8 gives 500.
    const std::optional<qint64> last = digits(QByteArrayView(rangeText).sliced(dash + 1, slash - dash - 1));
    const std::optional<qint64> complete = digits(QByteArrayView(rangeText).sliced(slash + 1));
    if (!first || !last || !complete || *first > *last || *last >= *complete)
        return std::nullopt;
    return ZQCDContentRange{*first, *last, *complete};
}
