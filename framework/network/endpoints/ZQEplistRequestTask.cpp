/*
 * Gets the endpoint lists over HTTP and reports each outcome to the handler. A failed request arms
 * the retry timer, which sends the next one; an answer without usable endpoints arms nothing,
 * leaving the owner to call requestAgain(). The failure count and the first-success flag decide
 * which outcomes are recorded.
 */
#include "ZQEplistRequestTask.h"

#include "ZQEpListModel.h"
#include "ZQEpListRequest.h"
#include "http/ZQRequestManager.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"

#include <QJsonObject>

ZQEplistRequestTask::ZQEplistRequestTask(QString epListUrl, Handler handler, ZQRequestManager& sender,
                                         ZQQosSink& qos, QObject* parent, int retryDelayMs,
                                         ZQTimerSource& timers)
    : QObject(parent)
    , m_epListUrl(std::move(epListUrl))
    , m_handler(std::move(handler))
    , m_sender(sender)
    , m_qos(qos)
    , m_retryDelayMs(retryDelayMs)
    , m_retryTimer(timers, this) {
    requestStart();
}

void ZQEplistRequestTask::requestAgain() {
    if (isIdle())
        requestStart();
}

void ZQEplistRequestTask::requestStart() {
    // Set before sending: if the answer came within the call, setting it afterwards would leave
    // the task busy for good.
    m_inFlight = true;
    m_request =
        m_sender.sendRequest(ZQEpListRequest::requestWithUrl(m_epListUrl), this,
                             [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                 m_inFlight = false;
                                 onCallRequest(result, error.has_value());
                             });
}

void ZQEplistRequestTask::onCallRequest(const QVariant& result, bool failed) {
    if (failed || !result.isValid()) {
        ++m_errCount;
        // Set before the handler runs, so that the owner sees a retry pending.
        m_retryTimer.start(m_retryDelayMs, false, [this] { requestStart(); });
        endMethod();
        return;
    }
    const QJsonObject answer = result.value<QJsonValue>().toObject();
    const ZQEpListModel model = ZQEpListModel::fromInfo(answer.value(QLatin1String("info")));
    m_epList = model.CNArray;
    m_optionList = model.FGNArray;
    // Empty lists do not raise the failure count, and the task is already idle when the handler
    // runs.
    if (m_epList.isEmpty() && m_optionList.isEmpty()) {
        endMethod();
        return;
    }
    // Must precede the reset below, since a success is recorded only when it follows failures.
    if (m_errCount != 0)
        m_qos.recordEvent(ZQNTQosEvent::initForEpList(m_qos.context(), m_epListUrl, true));
    m_errCount = 0;
    m_isFirstSucEd = true;
    endMethod();
}

void ZQEplistRequestTask::endMethod() {
    // Before any success, a failure count of 1 or 2 records nothing, 3 does, and 4 or more does
    // not.
    if (needReport())
        m_qos.recordEvent(ZQNTQosEvent::initForEpList(m_qos.context(), m_epListUrl, false));
    if (m_handler) {
        // The owner may delete the task here, which would destroy m_handler while it runs.
        const Handler handler = m_handler;
        handler(this);
    }
}
