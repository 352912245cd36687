/*
 * Reports the position, place names and time zone in a single synchronous step. startTest reads
 * the location holder and calls finish before it returns, so nothing is left running and stopTest
 * is not overridden. Success and failure both go through resultFor and therefore carry the same
 * four keys.
 */
#include "ZQPreClassTestAreaTask.h"

#include "network/device/ZQLocationManager.h"

// The holder is kept by reference and read only in startTest, so it must live at least until then.
ZQPreClassTestAreaTask::ZQPreClassTestAreaTask(const ZQLocationManager& location, int timeoutMs,
                                               QObject* parent, ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_location(location) {}

// `at` decides both the abbreviation and the offset, in seconds, where a zone has daylight saving:
// New York gives -18000 in winter and -14400 in summer.
QString ZQPreClassTestAreaTask::timeZoneDescription(const QTimeZone& zone, const QDateTime& at) {
    return QStringLiteral("%1 (%2) offset %3")
        .arg(QString::fromUtf8(zone.id()), zone.abbreviation(at))
        .arg(zone.offsetFromUtc(at));
}

void ZQPreClassTestAreaTask::startTest() {
    const ZQLocationManager::Coordinate coordinate = m_location.locCoordinate();
    finish(
        resultFor(coordinate.longitude, coordinate.latitude, m_location.locCountry(), m_location.locCity()));
}

// The time zone is still the real one, as it does not come from the location holder.
QVariantMap ZQPreClassTestAreaTask::failureResult() const {
    return resultFor(0, 0, QString(), QString());
}

QVariantMap ZQPreClassTestAreaTask::resultFor(double longitude, double latitude, const QString& country,
                                              const QString& city) const {
    return {
        {QStringLiteral("location"),
         QVariantMap{{QStringLiteral("lon"), longitude}, {QStringLiteral("lat"), latitude}}},
        // An absent text goes out as the empty text.
        {QStringLiteral("country"), country},
        {QStringLiteral("city"), city},
        {QStringLiteral("timezone"),
         timeZoneDescription(QTimeZone::systemTimeZone(), QDateTime::currentDateTime())},
    };
}
