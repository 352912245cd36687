/*
 * Sends the report from the constructor and turns the answer into a single yes or no for the
 * handler.
 */
#include "ZQPutEpRequestTask.h"

#include "ZQPutEpDataRequest.h"
#include "http/ZQRequestManager.h"

#include <QJsonObject>

ZQPutEpRequestTask::ZQPutEpRequestTask(QString roomId, QString epNode, Handler handler,
                                       ZQRequestManager& sender, const ZQQosContext& context)
    : m_roomId(std::move(roomId))
    , m_epNode(std::move(epNode))
    , m_handler(std::move(handler)) {
    uploadPutData(sender, context);
}

void ZQPutEpRequestTask::uploadPutData(ZQRequestManager& sender, const ZQQosContext& context) {
    sender.sendRequest(
        ZQPutEpDataRequest::requestWithRoomId(m_roomId, m_epNode, context), &sender,
        [handler = m_handler](const QVariant& result, const std::optional<ZQRequestError>& error) {
            // An answer that is not an object reads as an empty one, so its missing "status"
            // counts as a refusal.
            const bool ok = !error && result.value<QJsonValue>().toObject().value(QLatin1String("status")) ==
                                          QLatin1String("ok");
            if (handler)
                handler(ok);
        });
}
