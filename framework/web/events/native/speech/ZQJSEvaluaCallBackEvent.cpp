/*
 * Registers the "voiceEvaluaCallBack" event and builds its two kinds of report. Both copy the
 * reference text and question id from the request, so the page can match a report to its question.
 */
#include "ZQJSEvaluaCallBackEvent.h"

#include "ZQJSVoiceEvaluaEvent.h"

ZQ_REGISTER_JS_EVENT(ZQJSEvaluaCallBackEvent)

std::shared_ptr<ZQJSEvaluaCallBackEvent>
ZQJSEvaluaCallBackEvent::statusReport(qint64 code, const ZQJSVoiceEvaluaEvent& request) {
    // The result stays unset here, which tells a plain status report from one that carries a
    // result, even an empty one.
    auto event = std::make_shared<ZQJSEvaluaCallBackEvent>();
    event->code = code;
    event->refText = request.refText;
    event->questionId = request.questionId;
    return event;
}

std::shared_ptr<ZQJSEvaluaCallBackEvent>
ZQJSEvaluaCallBackEvent::resultReport(const QJsonObject& result, const ZQJSVoiceEvaluaEvent& request) {
    bool ok = false;
    const QVariant code =
        ZQModelJson::convert(result.value(QStringLiteral("code")), QMetaType::fromType<qint64>(), &ok);
    // Building on the status report keeps the request's fields the same in both kinds. A result
    // {"code": "abc"} holds no integer and gives code 0.
    auto event = statusReport(ok ? code.toLongLong() : 0, request);
    // The whole object is passed on, its own "code" included.
    event->result = result;
    return event;
}
