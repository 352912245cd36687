#pragma once

#include "ZQRequest.h"
#include "ZQRequestError.h"
#include "platform/threading/ZQTimer.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class ZQRequestManager;

// One running exchange of a request with the platform, retries included. The
// sender owns it and deletes it after the completion has run; callers keep it
// in a QPointer.
class ZQRequestTask : public QObject {
    Q_OBJECT
public:
    using Completion =
        std::function<void(const QVariant& result, const std::optional<ZQRequestError>& error)>;

    // Ends the exchange: the completion gets the HTTP client's cancellation
    // error, and no retry follows.
    Q_SLOT void cancel();

    const ZQRequestPtr& request() const { return m_request; }
    // Retries this exchange has made so far.
    unsigned retriesMade() const { return m_retriesMade; }
    bool isFinished() const { return m_finished; }

private:
    friend class ZQRequestManager;
    ZQRequestTask(ZQRequestManager* manager, ZQRequestPtr request, QObject* context, Completion completion);

    QPointer<ZQRequestManager> m_manager;
    ZQRequestPtr m_request;
    // The completion's owner: when it is gone the completion is not called.
    QPointer<QObject> m_context;
    Completion m_completion;
    unsigned m_retriesMade = 0;
    QPointer<QNetworkReply> m_reply;
    ZQTimer m_timeout;
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_finished = false;
};
