#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The client's performance verdict for a page: "normal", "upgrade" or "downgrade".
class ZQJSBenchmarkEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("benchmark")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(qint64 benchmarkAction READ benchmarkAction WRITE setBenchmarkAction)
public:
    QString action;

    qint64 benchmarkAction() const { return m_benchmarkAction; }
    // 0 normal, 1 upgrade, 2 downgrade; other codes keep the action text.
    void setBenchmarkAction(qint64 benchmarkAction);

private:
    qint64 m_benchmarkAction = 0;
};
