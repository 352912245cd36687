#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QStringList>

// A toast the page wants shown, with its buttons; a tap is answered.
class ZQMJSClientToastEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientToast")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(qint64 duration MEMBER duration)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QStringList button MEMBER button)
public:
    qint64 duration = 0;
    QString title; // not shown
    QString text;
    QStringList button; // the buttons' titles

    // Answers the page with {"action": the tapped button's index as decimal text}.
    void answerTappedButton(qint64 index) const;
};
