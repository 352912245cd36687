/*
 * Builds the state of one exchange and lets a caller end it early.
 */
#include "ZQRequestTask.h"

#include "ZQRequestManager.h"

ZQRequestTask::ZQRequestTask(ZQRequestManager* manager, ZQRequestPtr request, QObject* context,
                             Completion completion)
    : QObject(manager)
    , m_manager(manager)
    , m_request(std::move(request))
    , m_context(context)
    , m_completion(std::move(completion))
    , m_timeout(manager->m_timers, this) {}

void ZQRequestTask::cancel() {
    if (m_finished || m_cancelled)
        return;
    // Set before abort(), which may emit finished inside the call, so the code that handles the
    // end already sees the cancellation.
    m_cancelled = true;
    if (m_reply && m_reply->isRunning()) {
        m_reply->abort(); // its finished signal ends the exchange
        return;
    }
    // Without a running reply no finished signal will come, so the exchange is ended here.
    if (m_manager)
        m_manager->finishWithFailure(this, ZQRequestError::network(QNetworkReply::OperationCanceledError,
                                                                   QStringLiteral("Operation canceled")));
}
