/*
 * Polls the signal node and turns each outcome into kept state, a handler call and network
 * records. A timer tick enters requestStart(), whose reply goes through onCallRequest() to
 * onCallChooseLine(), with a null model standing for a failed poll. The state is updated first,
 * then endMethod() tells the owner, and judgeQosNetworkStatus() records last, from what the
 * handler left behind. The in-flight flag and failure count shared along this path rely on the
 * main thread, not on locks.
 */
#include "ZQRoomSignalTask.h"

#include "ZQChooseLineRequest.h"
#include "ZQRoomSignalModel.h"
#include "http/ZQRequestManager.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSignal, "tandeo.signal")

ZQRoomSignalTask::ZQRoomSignalTask(QString roomId, Handler handler, ZQRequestManager& sender, ZQQosSink& qos,
                                   int intervalMs, QObject* parent, int requestTimeoutMs,
                                   ZQTimerSource& timers)
    : QObject(parent)
    , m_roomId(std::move(roomId))
    , m_handler(std::move(handler))
    , m_sender(sender)
    , m_qos(qos)
    , m_requestTimeoutMs(requestTimeoutMs)
    , m_intervalMs(intervalMs)
    , m_lineTimer(timers, this) {
    timerStart();
}

ZQRoomSignalTask::~ZQRoomSignalTask() {
    lineTimerStop();
}

bool ZQRoomSignalTask::hasLineChange() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return isValid() && (m_lastLineType != m_currentLineType || m_lastModifyTime != m_curModifyTime);
}

void ZQRoomSignalTask::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    m_stopped = true;
    lineTimerStop();
    m_errCount = 0;
    m_nodeUrlString.clear();
    m_currentLineType = 0;
    m_lastLineType = 0;
    m_handler = nullptr;
}

void ZQRoomSignalTask::timerStart() {
    m_errCount = 0;
    lineTimerStop();
    // The repeating timer first fires after a full interval, so the first poll is sent separately
    // below.
    m_lineTimer.start(m_intervalMs, true, [this] { requestStart(); });
    requestStart();
}

void ZQRoomSignalTask::lineTimerStop() {
    m_lineTimer.stop();
}

void ZQRoomSignalTask::requestStart() {
    // A poll answered after a later one would undo what the later one told, so
    // polls never overlap: while one is out (up to the request's time-out) the
    // ticks pass without asking.
    if (m_inFlight) {
        qCDebug(lcSignal) << "signal poll for room" << m_roomId << "still out; skipping this tick";
        return;
    }
    // Set before sending, so an answer delivered within the call itself would still leave the flag
    // cleared.
    m_inFlight = true;
    m_sender.sendRequest(ZQChooseLineRequest::requestWithRoomId(m_roomId, m_requestTimeoutMs), this,
                         [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                             m_inFlight = false;
                             if (!m_stopped)
                                 onCallRequest(result, error);
                         });
}

void ZQRoomSignalTask::onCallRequest(const QVariant& result, const std::optional<ZQRequestError>& error) {
    // A result of another type, such as the empty variant parseJSON() gives for a non-object,
    // counts as failed even without an error.
    if (!error && result.metaType() == QMetaType::fromType<ZQRoomSignalModel>()) {
        const ZQRoomSignalModel model = result.value<ZQRoomSignalModel>();
        onCallChooseLine(&model);
        return;
    }
    // An answer that is no JSON object changes nothing kept: it counts as a
    // failed poll, and the next tick asks again.
    if (error && (error->domain == ZQRequestError::Domain::Serialization ||
                  *error == ZQRequestError::urlLoading(ZQRequestError::InvalidReply)))
        qCWarning(lcSignal).nospace().noquote()
            << "the signal node's answer for room " << m_roomId << " is not a valid JSON object; skipped"
            << (error->message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error->message));
    onCallChooseLine(nullptr);
}

void ZQRoomSignalTask::onCallChooseLine(const ZQRoomSignalModel* model) {
    if (model) {
        // Each last value is copied before its current one is overwritten. The engine kind starts
        // as OtherSdk, so a first answer naming Tencent is a change and a first Agora one is not.
        m_lastSdkType = m_curSdkType;
        m_curSdkType = model->isTencent() ? TencentSdk : OtherSdk;
        m_lastLineType = m_currentLineType;
        m_currentLineType = model->lineType();
        m_nodeUrlString = model->nodeUrl;
        // An answer without a node URL still shifts the values above, but neither clears nor
        // raises the failure count. With a URL, recovery is recorded after even a single failure.
        if (!m_nodeUrlString.isEmpty()) {
            if (m_errCount != 0)
                m_qos.recordEvent(
                    ZQNTQosEvent::initForSignal(m_qos.context(), ZQChooseLineRequest::serviceUrl(), true));
            m_errCount = 0;
            m_isFirstSucEd = true;
        }
        m_lastModifyTime = m_curModifyTime;
        m_curModifyTime = model->modifyTime;
    } else {
        // The last answered poll's values stay and are read again by the owner.
        ++m_errCount;
    }
    // The handler may delete this task, so members are touched afterwards only if the guard still
    // holds.
    QPointer<ZQRoomSignalTask> self(this);
    endMethod();
    if (self)
        judgeQosNetworkStatus();
}

void ZQRoomSignalTask::endMethod() {
    if (m_handler) {
        // The copy keeps the callable alive while it runs, since the handler may call stop(),
        // which clears m_handler.
        const Handler handler = m_handler;
        handler(this);
    }
}

void ZQRoomSignalTask::judgeQosNetworkStatus() {
    if (isValid() && hasLineChange())
        m_qos.recordEvent(ZQNTQosEvent::initForSwitch(m_qos.context(), m_currentLineType, m_nodeUrlString));
    // Equality, not "at least": in an unbroken run of four failures only the third is recorded.
    if (m_errCount == 3)
        m_qos.recordEvent(
            ZQNTQosEvent::initForSignal(m_qos.context(), ZQChooseLineRequest::serviceUrl(), false));
}
