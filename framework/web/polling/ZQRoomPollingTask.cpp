/*
 * Asks two clouds whether the client should switch, and filters the answers. A task builds a fresh
 * request for each run, and the request picks its address by cloud and by inside or outside.
 * Replies are judged twice: validResponse wants code 200, and needSwitch decides whether the owner
 * hears of it.
 */
#include "ZQRoomPollingTask.h"

#include "http/ZQAPIConstants.h"

bool ZQRoomPollingRequest::validResponse(const QJsonValue& response) const {
    if (!response.isObject())
        return false;
    const std::optional<qint64> code = replyCode(response.toObject());
    return code && *code == 200;
}

QString ZQRoomOutsidePollingRequest::requestUrl() const {
    return isTencent() ? ZQ_TENCENT_MVP_API_OUTER() : ZQ_ALI_MVP_API_OUTER();
}

QString ZQRoomInsidePollingRequest::requestUrl() const {
    return isTencent() ? ZQ_TENCENT_MVP_API_INNER() : ZQ_ALI_MVP_API_INNER();
}

ZQRoomPollingTask::ZQRoomPollingTask(ZQPollingTaskDelegate* delegate, QString identifier, bool isTencent,
                                     ZQRequestManager& sender, QObject* parent)
    : ZQRequestPollingTask(delegate, std::move(identifier), sender, parent)
    , m_isTencent(isTencent) {}

bool ZQRoomPollingTask::needSwitch(const QJsonObject& data) {
    const QJsonValue value = data.value(QLatin1String(ZQ_MVP_NEED_SWITCH));
    // Text is matched loosely, so " TRUE " means a switch. Any other value must read as a nonzero
    // integer.
    if (value.isString() &&
        value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<qint64> number = ZQRequest::integerValue(value);
    return number && *number != 0;
}

void ZQRoomPollingTask::taskDidFinished(const QVariant& result, const std::optional<ZQRequestError>& error) {
    const QJsonValue data = result.value<QJsonValue>();
    // Pausing or cancelling clears both marks, so a reply that then finds them cleared is dropped,
    // as is one with an error.
    if (working() && running() && !error && data.isObject() && needSwitch(data.toObject()) && m_delegate)
        m_delegate->taskofDidFinished(m_identifer, result, std::nullopt);
    // The base version is not called, so the mark is cleared here on every path; otherwise the
    // next tick would send nothing.
    stopRunning();
}

ZQRequestPtr ZQRoomOutsidePollingTask::request() {
    // The owner is asked at this moment, so the body describes the page now shown.
    return std::make_shared<ZQRoomOutsidePollingRequest>(userInfo(), isTencent());
}

ZQRequestPtr ZQRoomInsidePollingTask::request() {
    return std::make_shared<ZQRoomInsidePollingRequest>(userInfo(), isTencent());
}
