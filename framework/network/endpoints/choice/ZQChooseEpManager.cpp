/*
 * Polls the signal node of one room, keeps a single ZQChooseEpContext for the list URL found
 * there, and turns that context's states into the result code the handler reads. Each valid poll
 * creates the context, replaces it after a line change or nudges it to retry an unusable list. The
 * context's calls then set code, endpoint and delay before the handler runs. Calls from a replaced
 * signal task or context are recognised by comparing pointers and ignored.
 */
#include "ZQChooseEpManager.h"

#include "network/signal/ZQRoomSignalTask.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQThreadCheck.h"

ZQChooseEpManager::ZQChooseEpManager(ZQRequestManager& sender, const ZQRoleSource& role,
                                     std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos,
                                     ZQChooseEpTimings timings, QObject* parent)
    : QObject(parent)
    , m_sender(sender)
    , m_role(role)
    , m_pinger(std::move(pinger))
    , m_qos(qos)
    , m_timings(timings) {}

ZQChooseEpManager::~ZQChooseEpManager() {
    // Cleared before the teardown so that no call can reach the owner while the manager is being
    // destroyed.
    m_handler = nullptr;
    retset();
}

ZQChooseEpManager& ZQChooseEpManager::sharedInstance() {
    return ZQSharedObject<ZQChooseEpManager>::get();
}

void ZQChooseEpManager::startWithRoomId(const QString& roomId, Handler handler) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Room and handler must be in place before haveEnterStart(), which builds the signal task from
    // the room id.
    m_currentRoomId = roomId;
    m_handler = std::move(handler);
    haveEnterStart();
}

// Uses the room of the last startWithRoomId(), which stop() leaves in place, so a stopped choice
// can be taken up again.
void ZQChooseEpManager::reStartHandler(Handler handler) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_handler = std::move(handler);
    haveEnterStart();
}

void ZQChooseEpManager::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    retset();
    m_handler = nullptr;
}

void ZQChooseEpManager::dropContext() {
    // Deferred: the context may be calling from within its own call.
    if (ZQChooseEpContext* context = m_epContext.data()) {
        context->stop();
        context->deleteLater();
    }
    // An empty pointer makes the next valid poll create a new context.
    m_epContext.clear();
}

// Ends both the poll and the context and forgets the node. The result code and the last endpoint
// are left as they are, and so is the handler, which haveEnterStart() still needs.
void ZQChooseEpManager::retset() {
    dropContext();
    if (ZQRoomSignalTask* task = m_roomSignalTask.data()) {
        task->stop();
        task->deleteLater();
    }
    m_roomSignalTask.clear();
    m_nodeUrl.clear();
    m_nodeType = 0;
}

void ZQChooseEpManager::haveEnterStart() {
    // Ends the former poll first, so two signal tasks never report to this manager at once.
    retset();
    QPointer<ZQChooseEpManager> self(this);
    m_roomSignalTask = new ZQRoomSignalTask(
        m_currentRoomId,
        [self](ZQRoomSignalTask* task) {
            if (self)
                self->onCallChooseLineRequest(task);
        },
        m_sender, m_qos, m_timings.signalIntervalMs, this, m_timings.signalTimeoutMs);
}

void ZQChooseEpManager::onCallChooseLineRequest(ZQRoomSignalTask* task) {
    if (!task || task != m_roomSignalTask)
        return;
    bool due = false;
    if (task->isValid()) {
        m_nodeUrl = task->nodeUrlString();
        m_nodeType = task->currentLineType();
        // A context is bound to the list URL given at its creation, so a changed line needs a new
        // one. Dropping it here lets the next test create it, just as on the first valid poll.
        if (task->hasLineChange())
            dropContext();
        if (!m_epContext) {
            QPointer<ZQChooseEpManager> self(this);
            m_epContext = new ZQChooseEpContext(
                m_nodeUrl, m_currentRoomId,
                [self](ZQChooseEpContext* context) {
                    if (self)
                        self->onCallChooseEpContext(context);
                },
                m_sender, m_role, m_pinger, m_qos, m_timings, this);
        } else {
            m_epContext->retryUnusableList();
        }
    } else if (task->needReport()) {
        // A failed poll sets the code but leaves an existing context running, so its re-pings can
        // still report later.
        m_contextType = LineRequestFailed;
        due = true;
    }
    // Two reasons share one call: a failed line request that also brings a live SDK change tells
    // the handler once. For the change alone, the code stays that of the previous report.
    if (due || task->hasLiveSdkChange())
        otherErrorEnd();
}

void ZQChooseEpManager::onCallChooseEpContext(ZQChooseEpContext* context) {
    if (!context || context != m_epContext)
        return;
    // Reset first, so the failure codes carry no endpoint from an earlier success.
    m_bestEp.clear();
    m_bestEpTime = DBL_MAX;
    switch (context->state()) {
    case ZQChooseEpContext::EpChosen:
        m_contextType = EpChosen;
        m_bestEp = context->bestEp();
        m_bestEpTime = context->bestEpTime();
        callHandler();
        return;
    case ZQChooseEpContext::RePingValid:
        m_bestEp = context->bestEp();
        m_bestEpTime = context->bestEpTime();
        m_contextType = RePingSucceeded;
        callHandler();
        return;
    case ZQChooseEpContext::EpListFailed:
    case ZQChooseEpContext::ChooseFailed:
    case ZQChooseEpContext::RePingInvalid:
        if (context->needReport()) {
            // The two enums number their values differently, so they must be mapped by name:
            // ChooseFailed is 5 in the context and becomes code 3, while 6 is RePingInvalid there
            // but EpChosen here.
            m_contextType = context->state() == ZQChooseEpContext::EpListFailed   ? EpListRequestFailed
                            : context->state() == ZQChooseEpContext::ChooseFailed ? EpChoiceFailed
                                                                                  : RePingFailed;
            callHandler();
        }
        return;
    default:
        // Reached for Created and Working, which are no result; the handler is not called.
        m_contextType = NothingToReport;
    }
}

void ZQChooseEpManager::otherErrorEnd() {
    callHandler();
}

void ZQChooseEpManager::callHandler() {
    if (m_handler) {
        // Called through a copy because the handler may call stop() or start again, which replaces
        // m_handler during the call.
        const Handler handler = m_handler;
        handler(this);
    }
}
