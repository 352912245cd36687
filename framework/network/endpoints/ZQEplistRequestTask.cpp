#include "ZQEplistRequestTask.h"

#include "ZQEpListModel.h"
#include "ZQEpListRequest.h"
#include "http/ZQRequestManager.h"

#include <QJsonObject>

ZQEplistRequestTask::ZQEplistRequestTask(QString epListUrl, Handler handler, QObject* parent,
                                         int retryDelayMs, ZQRequestManager* sender)
    : QObject(parent)
    , m_epListUrl(std::move(epListUrl))
    , m_handler(std::move(handler))
    , m_sender(sender ? sender : &ZQRequestManager::sharedManager())
    , m_qosRecorder(ZQEpQos::defaultRecorder()) {
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &ZQEplistRequestTask::requestStart);
    requestStart();
}

void ZQEplistRequestTask::requestStart() {
    QPointer<ZQEplistRequestTask> self(this);
    m_request =
        m_sender->sendRequest(ZQEpListRequest::requestWithUrl(m_epListUrl),
                              [self](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                  if (self)
                                      self->onCallRequest(result, error.has_value());
                              });
}

void ZQEplistRequestTask::onCallRequest(const QVariant& result, bool failed) {
    if (failed || !result.isValid()) {
        ++m_errCount;
        QPointer<ZQEplistRequestTask> self(this);
        endMethod();
        if (self)
            m_retryTimer.start();
        return;
    }
    const QJsonObject answer = result.value<QJsonValue>().toObject();
    const ZQEpListModel model = ZQEpListModel::fromInfo(answer.value(QLatin1String("info")));
    m_epList = model.CNArray;
    m_optionList = model.FGNArray;
    if (m_epList.isEmpty() && m_optionList.isEmpty()) {
        endMethod();
        return;
    }
    if (m_errCount != 0)
        ZQEpQos::record(m_qosRecorder, ZQEpQos::EpListKind, {{"url", m_epListUrl}, {"isResume", true}});
    m_errCount = 0;
    m_isFirstSucEd = true;
    endMethod();
}

void ZQEplistRequestTask::endMethod() {
    if (needReport())
        ZQEpQos::record(m_qosRecorder, ZQEpQos::EpListKind, {{"url", m_epListUrl}, {"isResume", false}});
    if (m_handler) {
        const Handler handler = m_handler;
        handler(this);
    }
}
