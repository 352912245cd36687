#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QJsonObject>
#include <optional>

class ZQJSVoiceEvaluaEvent;

// The speech scoring's progress or result for the page, naming the
// reference text and question it is for.
class ZQJSEvaluaCallBackEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("voiceEvaluaCallBack")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(qint64 code MEMBER code)
    Q_PROPERTY(std::optional<QJsonObject> result MEMBER result)
    Q_PROPERTY(QString refText MEMBER refText)
    Q_PROPERTY(QString questionId MEMBER questionId)
public:
    ZQJSEvaluaCallBackEvent() { eventName = eventKey(); }

    qint64 code = 0;
    std::optional<QJsonObject> result;
    QString refText;
    QString questionId;

    // The evaluator's status code for the evaluation the request started.
    static std::shared_ptr<ZQJSEvaluaCallBackEvent> statusReport(qint64 code,
                                                                 const ZQJSVoiceEvaluaEvent& request);
    // The evaluation's result object, its member "code" (read as an integer,
    // 0 when it holds none) as the event's code.
    static std::shared_ptr<ZQJSEvaluaCallBackEvent> resultReport(const QJsonObject& result,
                                                                 const ZQJSVoiceEvaluaEvent& request);
};
