/*
 * Builds the picked device from its id and the subclass's kind, and reports failures.
 */
#include "ZQJSSelectDeviceEvent.h"

ZQDeviceItem ZQJSSelectDeviceEvent::deviceItem() const {
    ZQDeviceItem item;
    item.deviceId = deviceId;
    item.deviceType = deviceType();
    return item;
}

void ZQJSSelectDeviceEvent::answerFailure(const QString& reason) const {
    // Without a reply function there is nobody to tell.
    if (!handler)
        return;
    ZQJSBridgeResponse response;
    response.code = -1;
    response.error = reason;
    handler(response.jsonDescription());
}
