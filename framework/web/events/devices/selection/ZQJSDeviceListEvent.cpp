/*
 * Turns a device list into the JSON answer shared by the per-kind list events.
 */
#include "ZQJSDeviceListEvent.h"

#include "web/events/catalogue/ZQJSEventAnswer.h"

#include <QJsonArray>

void ZQJSDeviceListEvent::answerDevices(const std::optional<QList<ZQDeviceItem>>& devices) const {
    QJsonArray list;
    // An absent list is treated as empty, so the answer is still sent.
    for (const ZQDeviceItem& device : devices.value_or(QList<ZQDeviceItem>())) {
        list.append(QJsonObject{{QStringLiteral("deviceId"), device.deviceId},
                                {QStringLiteral("name"), device.deviceName}});
    }
    ZQJSEventAnswer::answer(*this, list);
}
