#pragma once

#include "network/device/ZQDeviceItem.h"
#include "web/bridge/ZQJSBridgeEvent.h"

#include <QList>
#include <optional>

// The page asks for the devices of one kind; the answer lists them.
class ZQJSDeviceListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_MODEL
public:
    virtual ZQDeviceItem::Type deviceType() const = 0;

    // Answers [{"deviceId", "name"}] in the order given; no list answers [].
    void answerDevices(const std::optional<QList<ZQDeviceItem>>& devices) const;
};
