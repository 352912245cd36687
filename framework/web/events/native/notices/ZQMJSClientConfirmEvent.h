#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QStringList>

// A confirmation the page wants shown; a tap is answered.
class ZQMJSClientConfirmEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientConfirm")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QStringList button MEMBER button)
public:
    QString text;
    QStringList button; // the buttons' titles

    // Answers the page with {"action": the tapped button's index as decimal text}.
    void answerTappedButton(qint64 index) const;
};
