#include "ZQJSEventAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ZQJSEventAnswer {

ZQJSBridgeResponse response(const QJsonValue& answer) {
    ZQJSBridgeResponse envelope;
    if (answer.isObject()) {
        envelope.data = QString::fromUtf8(QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact));
    } else if (answer.isArray()) {
        envelope.data = QString::fromUtf8(QJsonDocument(answer.toArray()).toJson(QJsonDocument::Compact));
    } else {
        // A lone value has no document form: write it as the one element of an array.
        const QByteArray text = QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact);
        envelope.data = QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    return envelope;
}

void answer(const ZQJSBridgeEvent& event, const QJsonValue& answer) {
    if (event.handler)
        event.handler(response(answer).jsonDescription());
}

} // namespace ZQJSEventAnswer
