/*
 * Registers the "clientConfirm" event and sends the tapped button back as its answer.
 */
#include "ZQMJSClientConfirmEvent.h"

#include "web/events/catalogue/ZQJSEventAnswer.h"

ZQ_REGISTER_JS_EVENT(ZQMJSClientConfirmEvent)

void ZQMJSClientConfirmEvent::answerTappedButton(qint64 index) const {
    // The index goes out as text, so index 1 answers {"action": "1"}.
    ZQJSEventAnswer::answer(*this, QJsonObject{{QStringLiteral("action"), QString::number(index)}});
}
