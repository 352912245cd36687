#pragma once

#include "network/device/ZQDeviceItem.h"
#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page picks a device of one kind by its id.
class ZQJSSelectDeviceEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString deviceId MEMBER deviceId)
public:
    QString deviceId;

    virtual ZQDeviceItem::Type deviceType() const = 0;
    // The device the page means: its id, of the event's kind.
    ZQDeviceItem deviceItem() const;

    // Tells the page, when it passed a reply function, that its device was not
    // selected: code -1 with the reason.
    void answerFailure(const QString& reason) const;
};
