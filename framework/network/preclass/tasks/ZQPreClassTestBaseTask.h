#pragma once

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QVariantMap>
#include <functional>

// One measurement of the pre-class test. A task runs once: it is started with
// a completion, sets its result and then calls the completion exactly once, on
// the main thread and never from within the call that started it. Work that
// blocks runs off the main thread. A task that has not ended by its time-out
// ends then, with the value its failure gives, and what it still runs is
// stopped; a late answer is dropped. Main thread only.
class ZQPreClassTestBaseTask : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    explicit ZQPreClassTestBaseTask(int timeoutMs, QObject* parent = nullptr,
                                    ZQTimerSource& timers = ZQTimerSource::system());

    // Starts the test; a second start is ignored.
    void startTestWithCompletion(Completion completion);

    // The result: empty until the task has ended, then set once.
    QVariantMap resultInfoDict() const { return m_resultInfoDict; }
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    // Whether the task was ended by its time-out (or timeOut) rather than by itself.
    bool hasTimedOut() const { return m_timedOut; }

    int timeoutMs() const { return m_timeoutMs; }
    // Takes effect at the next start.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // Ends a running task at once with its failure value; nothing when it has
    // ended or not started.
    void timeOut();

protected:
    // Starts the work; called once, from the start.
    virtual void startTest() = 0;
    // The result of a task that did not end by itself. It may keep what the
    // task has already measured.
    virtual QVariantMap failureResult() const = 0;
    // Ends what still runs once the task has ended; the task is not restarted.
    virtual void stopTest() {}

    // The start of a variant that works differently: the same completion and
    // time-out rules, with `start` in place of startTest.
    void startVariant(Completion completion, const std::function<void()>& start);
    // Sets the result and calls the completion; nothing once the task has ended.
    void finish(const QVariantMap& result);

private:
    int m_timeoutMs;
    ZQTimer m_timeout;
    Completion m_completion;
    QVariantMap m_resultInfoDict;
    bool m_started = false;
    bool m_finished = false;
    bool m_timedOut = false;
};
