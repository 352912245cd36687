/*
 * Measures all endpoints in one sweep and reports the outcome to the handler. A sweep sets a
 * countdown of pending pings and a cap timer, and both lead to the same end step, which stops the
 * pings, records their results and picks a winner. A winner ends the work, while a failure
 * schedules another sweep. The ping objects must survive the end step, because their results are
 * read there; the next sweep, stop() or destruction releases them.
 */
#include "ZQEpListPingTask.h"

#include "ZQEpQos.h"
#include "network/ping/ZQEpSimplePing.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"

#include <QJsonArray>

#include <algorithm>

namespace {
// Strictly faster first; equal delays keep their list order.
void sortByDelay(QList<ZQEpSimplePing*>& pings) {
    std::stable_sort(pings.begin(), pings.end(), [](const ZQEpSimplePing* a, const ZQEpSimplePing* b) {
        return a->delay() < b->delay();
    });
}
} // namespace

ZQEpListPingTask::ZQEpListPingTask(const QStringList& priorityArray, const QStringList& optionArray,
                                   Handler handler, std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos,
                                   Options options, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_priorityArray(priorityArray)
    , m_optionArray(optionArray)
    , m_handler(std::move(handler))
    , m_pinger(std::move(pinger))
    , m_qos(qos)
    , m_options(options)
    , m_epTimer(timers, this)
    , m_retryTimer(timers, this) {
    runPriorityArrayChoose();
}

ZQEpListPingTask::~ZQEpListPingTask() {
    // Dropped first, so nothing that happens while the pings are stopped can reach the owner.
    m_handler = nullptr;
    epPriorityPingStop();
}

void ZQEpListPingTask::stop() {
    // Keeps a failed sweep whose handler calls stop() from scheduling another one.
    m_stopped = true;
    m_handler = nullptr;
    m_retryTimer.stop();
    epPriorityPingStop();
    m_totalTaskCount = 0;
    m_bestEp.clear();
    m_bestEpTime = DBL_MAX;
}

void ZQEpListPingTask::epPriorityPingStop() {
    m_epTimer.stop();
    for (ZQEpSimplePing* ping : m_simplePriorityList + m_simpleOptionList) {
        ping->stop();
        // stop() may be called from the handler, which can itself run inside a ping's callback, so
        // that ping must not be deleted at once.
        ping->deleteLater();
    }
    m_simplePriorityList.clear();
    m_simpleOptionList.clear();
}

void ZQEpListPingTask::runPriorityArrayChoose() {
    epPriorityPingStop();
    m_totalTaskCount = 0;
    // With both lists empty no ping reports, and this timer is what ends the sweep, as a failed
    // one.
    m_epTimer.start(m_options.sweepTimeoutMs, false, [this] { epTimeout(); });
    QPointer<ZQEpListPingTask> self(this);
    const auto start = [&](const QStringList& eps, QList<ZQEpSimplePing*>& list) {
        for (const QString& ep : eps) {
            list << new ZQEpSimplePing(
                ep, 2.0,
                [self](ZQEpSimplePing*) {
                    if (self)
                        self->onCallEpSimple();
                },
                m_pinger, this);
        }
        // Lists of 2 and 3 endpoints bring the count to 2, then 5; the fifth report ends the
        // sweep.
        m_totalTaskCount += unsigned(list.size());
    };
    start(m_priorityArray, m_simplePriorityList);
    start(m_optionArray, m_simpleOptionList);
}

void ZQEpListPingTask::onCallEpSimple() {
    // A report after stop() finds zero here; counting down further would wrap the unsigned value.
    if (m_totalTaskCount == 0)
        return;
    const bool last = m_totalTaskCount == 1;
    --m_totalTaskCount;
    if (last)
        epPingEndMethods();
}

void ZQEpListPingTask::epTimeout() {
    epPingEndMethods();
}

void ZQEpListPingTask::epPingEndMethods() {
    m_epTimer.stop();
    for (ZQEpSimplePing* ping : m_simplePriorityList + m_simpleOptionList)
        ping->stop();
    ZQEpSimplePing* best = findBestSimplePing();
    if (best) {
        m_errCount = 0;
        m_bestEp = best->ep();
        m_bestEpTime = best->delay();
        m_success = true;
        m_qos.recordEvent(
            ZQNTQosEvent::initForPTSuccessed(m_qos.context(), m_bestEp, ZQEpQos::range(m_bestEpTime)));
        callHandler();
        return;
    }
    ++m_errCount;
    m_success = false;
    if (needReport())
        m_qos.recordEvent(ZQNTQosEvent::initForPTFailed(m_qos.context()));
    // The handler may stop or delete the task. Either way no retry may start, and after deletion
    // no member may be read.
    QPointer<ZQEpListPingTask> self(this);
    callHandler();
    if (self && !m_stopped)
        m_retryTimer.start(m_options.retryDelayMs, false, [this] { runPriorityArrayChoose(); });
}

ZQEpSimplePing* ZQEpListPingTask::findBestSimplePing() {
    QJsonArray pings;
    for (const ZQEpSimplePing* ping : m_simplePriorityList + m_simpleOptionList) {
        const bool answered = ping->success();
        pings.append(QJsonObject{{"range", answered ? ZQEpQos::range(ping->delay()) : 0},
                                 {"sub_event", answered ? "PING_EP_SUCCESS" : "PING_EP_FAIL"},
                                 {"ep", ping->ep()}});
    }
    m_qos.recordEvent(ZQNTQosEvent::initForPingTest(m_qos.context(), pings));

    for (QList<ZQEpSimplePing*>* list : {&m_simplePriorityList, &m_simpleOptionList}) {
        QList<ZQEpSimplePing*> sorted = *list;
        sortByDelay(sorted);
        // Testing only the first relies on unanswered pings sorting last. With 80 and 40 ms in the
        // first list and 10 ms in the second, the 40 ms endpoint wins.
        if (!sorted.isEmpty() && sorted.first()->success())
            return sorted.first();
    }
    return nullptr;
}

void ZQEpListPingTask::callHandler() {
    if (m_handler) {
        // A copy runs, because stop() or deletion of the task from within the handler destroys the
        // function in m_handler.
        const Handler handler = m_handler;
        handler(this);
    }
}
