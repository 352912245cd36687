#pragma once

#include "ZQPollingTask.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class ZQRequestManager;

// The program's 10 s tick and the keyed repeating tasks it drives. Main thread only.
class ZQPollingManager : public QObject {
    Q_OBJECT
public:
    static constexpr int TickIntervalMs = 10000;

    // Starts ticking at once: the first tick runs before the constructor
    // returns. Request tasks send through the sender.
    explicit ZQPollingManager(ZQRequestManager& sender, int tickIntervalMs = TickIntervalMs,
                              QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQPollingManager() override;

    static ZQPollingManager& shareInstance();

    // Replaces (and cancels) the task under the key with a new one for the
    // target; false, with nothing new kept, for an unknown or empty key.
    bool addTaskByKey(const QString& key, ZQPollingTaskDelegate* target);
    void removeTaskBy(const QString& key);
    // Removes the task under the key only when it belongs to the owner, so an
    // owner going away never takes another owner's task with it.
    void removeTaskBy(const QString& key, const ZQPollingTaskDelegate* owner);
    void pauseTaskBy(const QString& key);
    void resumeTaskBy(const QString& key);

    qint64 timePass() const { return m_timePass; }
    void setTimePass(qint64 timePass) { m_timePass = timePass; }
    ZQPollingTask* task(const QString& key) const { return m_taskInfo.value(key); }
    QList<QString> keys() const { return m_taskInfo.keys(); }
    const ZQTimer& timer() const { return m_timer; }

    // One tick: time passes by 10 s, valid tasks are told, invalid ones dropped.
    void tick();

private:
    void drop(ZQPollingTask* task);

    ZQRequestManager& m_sender;
    QHash<QString, ZQPollingTask*> m_taskInfo;
    ZQTimer m_timer;
    qint64 m_timePass = 0;
};
