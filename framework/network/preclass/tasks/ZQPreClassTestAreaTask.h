#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QDateTime>
#include <QTimeZone>

class ZQLocationManager;

// Where the machine is, as far as the location holder knows: {"location":
// {"lon", "lat"}, "country", "city", "timezone"}. Ends at once.
class ZQPreClassTestAreaTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;

    explicit ZQPreClassTestAreaTask(const ZQLocationManager& location, int timeoutMs = DefaultTimeoutMs,
                                    QObject* parent = nullptr,
                                    ZQTimerSource& timers = ZQTimerSource::system());

    // The time zone as the platform reads it: "Asia/Shanghai (CST) offset 28800".
    static QString timeZoneDescription(const QTimeZone& zone, const QDateTime& at);

protected:
    void startTest() override;
    QVariantMap failureResult() const override;

private:
    QVariantMap resultFor(double longitude, double latitude, const QString& country,
                          const QString& city) const;

    const ZQLocationManager& m_location;
};
