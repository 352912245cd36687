#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A tip the page wants shown, of a kind named by its type.
class ZQMJSClientTipsEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientTips")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(qint64 category READ category)
public:
    enum Category : qint64 { Other = 0, Success = 1, Error = 2, Warning = 3, Waiting = 4, Checked = 5 };

    QString type;
    QString text;

    // The code of the type, found at the first read and kept; a non-zero code
    // the page sent as "category" wins over the type.
    qint64 category() const;

protected:
    void didFillWithInfo(const QJsonObject& info) override;

private:
    mutable qint64 m_category = Other;
};
