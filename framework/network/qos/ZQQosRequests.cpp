/*
 * Builds the requests that post QoS records, singly or as a batch, and supplies the fixed API
 * paths of the others. The two push requests copy their URL from the event when they are made, so
 * requestUrl needs no event later.
 */
#include "ZQQosRequests.h"

#include "http/ZQAPIConstants.h"

std::shared_ptr<ZQQosPushRequest> ZQQosPushRequest::initWithEvent(const ZQQosEventPtr& event) {
    if (!event)
        return nullptr;
    auto request = ZQRequest::requestWithParameters<ZQQosPushRequest>(event->params);
    request->m_url = event->pushUrl();
    return request;
}

std::shared_ptr<ZQQoSBatchPushRequest>
ZQQoSBatchPushRequest::initWithEvents(const QList<ZQQosEventPtr>& events) {
    // A null first record rejects the whole batch, since the URL and event class come from it;
    // later null or empty records are merely skipped.
    if (events.isEmpty() || !events.first())
        return nullptr;
    QJsonArray body;
    for (const ZQQosEventPtr& event : events)
        if (event && !event->params.isEmpty())
            body.append(event->params);
    auto request = ZQRequest::requestWithParameters<ZQQoSBatchPushRequest>(body);
    request->m_url = events.first()->batchPushUrl();
    request->m_eventClass = events.first()->eventClass;
    return request;
}

QString ZQQosSwitchRequest::requestUrl() const {
    return ZQ_QOS_SWITCH_API_STUDENT();
}

QString ZQPushQoSDataRequest::requestUrl() const {
    return ZQ_PUSH_QOS_DATA_API();
}

QString ZQQoSBatchUploadRequest::requestUrl() const {
    return ZQ_QOS_BATCH_UPLOAD_API();
}

QString ZQAgoraDataRequest::requestUrl() const {
    return ZQ_AGORA_DATA_API();
}
