#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

// Opens the chat system's page.
class ZQJSIMEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientOpenImSys")
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(double scaleWidth MEMBER scaleWidth)
    Q_PROPERTY(double scaleHeight MEMBER scaleHeight)
public:
    QString url;
    double scaleWidth = 0;
    double scaleHeight = 0;

    // Only an object fills the fields; the URL is taken as the page sent it.
    void decodeParams() override;
};
