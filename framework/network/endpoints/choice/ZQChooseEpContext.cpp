/*
 * Drives one endpoint choice as a chain of asynchronous tasks: the list fetch, the ping sweep, the
 * terminal report and the repeated re-ping of the winner. m_state records how far the chain has
 * come, and m_isReport marks a handler call as a failure report, so the handler reads its news
 * from the context. A callback from a task that is no longer the current one, or one that comes
 * after stop(), is ignored. The handler may stop or delete the context, so steps that follow a
 * handler call check for both first.
 */
#include "ZQChooseEpContext.h"

#include "ZQPutEpRequestTask.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQRoleSource.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChooseEp, "tandeo.endpoints.choice")

namespace {
// The services call their owner from within their own calls, so one that is
// replaced goes only once that call has returned.
template <class T> void release(QPointer<T>& task) {
    // A QPointer turns null when its object is destroyed, so a task already gone is skipped here.
    if (T* old = task.data()) {
        old->stop();
        old->deleteLater();
    }
    // With the pointer empty, a late callback of the old task no longer matches the current one
    // and is dropped.
    task.clear();
}
} // namespace

ZQChooseEpContext::ZQChooseEpContext(QString epListUrl, QString roomId, Handler handler,
                                     ZQRequestManager& sender, const ZQRoleSource& role,
                                     std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos,
                                     ZQChooseEpTimings timings, QObject* parent)
    : QObject(parent)
    , m_epListUrl(std::move(epListUrl))
    , m_roomId(std::move(roomId))
    , m_handler(std::move(handler))
    , m_sender(sender)
    , m_role(role)
    , m_pinger(std::move(pinger))
    , m_qos(qos)
    , m_timings(timings) {
    start();
}

ZQChooseEpContext::~ZQChooseEpContext() {
    // The handler goes first, so nothing that happens while the tasks are being stopped can reach
    // the owner.
    m_handler = nullptr;
    release(m_epListPingTask);
    release(m_epSinglePingTask);
}

// Calling this again is harmless while work is under way. A choice already made is told again from
// the stored values without a new ping, and Created or a failed state begins a new run.
void ZQChooseEpContext::start() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    switch (m_state) {
    case Working:
        return;
    case EpChosen:
    case RePingValid:
        callHandler();
        return;
    default:
        reStart();
    }
}

void ZQChooseEpContext::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_stopped = true;
    m_handler = nullptr;
    release(m_epListPingTask);
    release(m_epSinglePingTask);
}

void ZQChooseEpContext::reStart() {
    if (m_state == Working)
        return;
    // Set before any task is created, so a further start() during the run returns early.
    m_state = Working;
    // The re-ping belongs to the former choice and would otherwise go on changing m_state during
    // the new run.
    release(m_epSinglePingTask);
    // A usable list from an earlier fetch is kept, so a restart after a failed sweep pings again
    // without asking for the list.
    if (m_epListRequestTask && m_epListRequestTask->isValid())
        runChooseBestEp();
    else
        runEplistRequest();
}

void ZQChooseEpContext::runEplistRequest() {
    if (ZQEplistRequestTask* old = m_epListRequestTask.data())
        old->deleteLater();
    // The task reaches the context through a QPointer, so a callback after the context's deletion
    // finds null instead of a dangling pointer.
    QPointer<ZQChooseEpContext> self(this);
    m_epListRequestTask = new ZQEplistRequestTask(
        m_epListUrl,
        [self](ZQEplistRequestTask* task) {
            if (self)
                self->onCallEplistRequest(task);
        },
        m_sender, m_qos, this, m_timings.listRetryDelayMs);
}

void ZQChooseEpContext::retryUnusableList() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_stopped || m_state != EpListFailed || !m_epListRequestTask)
        return;
    // Asks only a task that is idle without a usable list; one that is still busy is left to
    // finish by itself.
    if (m_epListRequestTask->isIdle() && !m_epListRequestTask->isValid())
        m_epListRequestTask->requestAgain();
}

void ZQChooseEpContext::onCallEplistRequest(ZQEplistRequestTask* task) {
    if (m_stopped || task != m_epListRequestTask)
        return;
    // Cleared at each task callback, so needReport() speaks of the current call and not of an
    // earlier failure.
    m_isReport = false;
    if (task->isValid()) {
        m_epList = task->epList();
        m_optionList = task->optionList();
        runChooseBestEp();
        return;
    }
    // The state changes on each failed answer, but the handler hears of it only when the task asks
    // for a report. A later valid answer from the same task still passes the check at the top and
    // starts the sweep.
    m_state = EpListFailed;
    if (task->isIdle())
        qCWarning(lcChooseEp).noquote() << "the endpoint list at" << m_epListUrl
                                        << "names no usable endpoint to try first; asked again at the next "
                                           "signal poll";
    if (task->needReport()) {
        m_isReport = true;
        callHandler();
    }
}

void ZQChooseEpContext::runChooseBestEp() {
    // A teacher tries the foreign list first.
    const bool teacher = m_role.isTeacher();
    const QStringList priority = teacher ? m_optionList : m_epList;
    const QStringList option = teacher ? m_epList : m_optionList;
    release(m_epListPingTask);
    QPointer<ZQChooseEpContext> self(this);
    m_epListPingTask = new ZQEpListPingTask(
        priority, option,
        [self](ZQEpListPingTask* task) {
            if (self)
                self->onCallChooseBestEpArray(task);
        },
        m_pinger, m_qos, m_timings.sweep, this);
}

void ZQChooseEpContext::onCallChooseBestEpArray(ZQEpListPingTask* task) {
    if (m_stopped || task != m_epListPingTask)
        return;
    m_isReport = false;
    if (!task->isValid()) {
        m_state = ChooseFailed;
        if (task->needReport()) {
            m_isReport = true;
            callHandler();
        }
        return;
    }
    // Endpoint, delay and state are stored before the handler runs, because it reads them through
    // the context.
    m_bestEp = task->bestEp();
    m_bestEpTime = task->bestEpTime();
    m_state = EpChosen;
    QPointer<ZQChooseEpContext> self(this);
    callHandler();
    // Without this check, a handler that stopped the context would still cause a report and a new
    // re-ping task.
    if (!self || m_stopped)
        return;
    putEpBestUpLoad();
    runSinglePingEp();
}

void ZQChooseEpContext::putEpBestUpLoad() {
    const QString ep = m_bestEp;
    m_putEpTask = std::make_unique<ZQPutEpRequestTask>(
        m_roomId, ep,
        [ep](bool ok) { qCDebug(lcChooseEp) << "terminal report of" << ep << (ok ? "taken" : "refused"); },
        m_sender, m_qos.context());
}

void ZQChooseEpContext::runSinglePingEp() {
    release(m_epSinglePingTask);
    QPointer<ZQChooseEpContext> self(this);
    m_epSinglePingTask = new ZQEpSinglePingTask(
        m_bestEp,
        [self](ZQEpSinglePingTask* task) {
            if (self)
                self->onCallSinglePingEp(task);
        },
        m_pinger, m_qos, this, m_timings.rePingIntervalMs);
}

// A good re-ping refreshes only the delay and keeps the endpoint. A bad one first changes just the
// state, and the same task goes on; once it asks for a report, it is dropped and the sweep runs
// again over the lists already held.
void ZQChooseEpContext::onCallSinglePingEp(ZQEpSinglePingTask* task) {
    if (m_stopped || task != m_epSinglePingTask)
        return;
    m_isReport = false;
    if (task->isValid()) {
        m_bestEpTime = task->delay();
        m_success = true;
        m_state = RePingValid;
        callHandler();
        return;
    }
    m_success = false;
    m_state = RePingInvalid;
    if (!task->needReport())
        return;
    release(m_epSinglePingTask);
    m_isReport = true;
    QPointer<ZQChooseEpContext> self(this);
    callHandler();
    if (!self || m_stopped)
        return;
    // m_state stays RePingInvalid and m_bestEp keeps the old endpoint until this sweep brings a
    // result.
    runChooseBestEp();
    m_qos.recordEvent(
        ZQNTQosEvent::initForReStartChooseEpWithType(m_qos.context(), QStringLiteral("PING_APP_RESELECT")));
}

void ZQChooseEpContext::callHandler() {
    if (m_handler) {
        // The copy keeps the function object alive during the call, since the handler may call
        // stop(), which empties m_handler.
        const Handler handler = m_handler;
        handler(this);
    }
}
