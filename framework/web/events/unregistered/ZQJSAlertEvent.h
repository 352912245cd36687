/*
 * Carries a page's "alert" request, decoded from an object into a message and its buttons. Its
 * coding settings, unlike those of "clientConfirm", do not ask for unfilled fields to be reported.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/unregistered/models/ZQJSBridgeButton.h"

// An alert with buttons asked for by a page.
class ZQJSAlertEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("alert")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(std::optional<QList<ZQJSBridgeButton>> buttons MEMBER buttons)
public:
    QString message;
    // Unset differs from an empty list; check it before use.
    std::optional<QList<ZQJSBridgeButton>> buttons;
};
