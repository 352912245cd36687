/*
 * Answers a page's request for devices and carries out its selections on the media session. Both
 * paths read the devices through one synchronous listing. A selection is checked against a fresh
 * listing first, so an id the session does not know never reaches its selection call.
 */
#include "ZQLiveKitDeviceEvents.h"

#include "media/livekit/ZQBaseLiveKit.h"
#include "web/events/devices/selection/ZQJSDeviceListEvent.h"
#include "web/events/devices/selection/ZQJSSelectDeviceEvent.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcDeviceEvents, "tandeo.devices")

namespace {

// The lambda writes to a local by reference, which holds only while the completion runs before
// enumerateDevices returns; an asynchronous listing would write to a dead variable. A session
// without a listing leaves nullopt here.
std::optional<QList<ZQDeviceItem>> devicesOf(ZQBaseLiveKit& liveKit, ZQDeviceItem::Type type) {
    std::optional<QList<ZQDeviceItem>> found;
    // This form of the listing has called its completion when it returns.
    liveKit.enumerateDevices(
        type, [&found](std::optional<ZQBaseLiveKit::DeviceList> devices) { found = std::move(devices); });
    return found;
}

} // namespace

namespace ZQLiveKitDeviceEvents {

void answerDeviceList(const ZQJSDeviceListEvent& event, ZQBaseLiveKit* liveKit) {
    event.answerDevices(liveKit ? devicesOf(*liveKit, event.deviceType()) : std::nullopt);
}

bool hasDevice(ZQBaseLiveKit& liveKit, const ZQDeviceItem& item) {
    // An empty id is refused before the session is asked, so it cannot match a listed device whose
    // id is empty.
    if (item.deviceId.isEmpty())
        return false;
    const QList<ZQDeviceItem> devices = devicesOf(liveKit, item.deviceType).value_or(QList<ZQDeviceItem>());
    // The id alone is compared: the list was already asked for by kind, and the name plays no
    // part.
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&item](const ZQDeviceItem& device) { return device.deviceId == item.deviceId; });
}

qint32 selectDevice(const ZQJSSelectDeviceEvent& event, ZQBaseLiveKit* liveKit) {
    const ZQDeviceItem item = event.deviceItem();
    if (!liveKit) {
        qCWarning(lcDeviceEvents).noquote()
            << QStringLiteral("\"%1\" without a media session: \"%2\" is not selected")
                   .arg(event.classEventKey(), item.deviceId);
        event.answerFailure(QStringLiteral("no media engine"));
        return SelectionFailed;
    }
    if (!hasDevice(*liveKit, item)) {
        qCWarning(lcDeviceEvents).noquote() << QStringLiteral("\"%1\": no device \"%2\" of kind %3")
                                                   .arg(event.classEventKey(), item.deviceId)
                                                   .arg(item.deviceType);
        event.answerFailure(QStringLiteral("no such device"));
        return SelectionFailed;
    }
    const qint32 result = liveKit->setSelectedDevice(item);
    // Only a failure is answered here; any non-zero result counts as one, so -1 is answered with
    // "(-1)" in the text. On 0 the caller gets the result and this function sends the page
    // nothing.
    if (result != 0)
        event.answerFailure(QStringLiteral("the device was not selected (%1)").arg(result));
    return result;
}

} // namespace ZQLiveKitDeviceEvents
