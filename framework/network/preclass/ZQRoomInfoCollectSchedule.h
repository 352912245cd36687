#pragma once

#include "ZQPreClassTestContext.h"
#include "ZQRoomInfoCollecter.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// When a room's information is collected: a while (10 s by default) after each entry
// into the room, unless a collection is still running then. A schedule is
// held by shared pointer: every pending collection and the running one hold
// it too, so what a classroom started goes on after the classroom's owner is
// gone, and nothing reaches back to that owner. Main thread only.
class ZQRoomInfoCollectSchedule : public QObject,
                                  public std::enable_shared_from_this<ZQRoomInfoCollectSchedule> {
    Q_OBJECT
public:
    static constexpr int DelayMs = 10000;

    // The timers must outlive the schedule.
    static std::shared_ptr<ZQRoomInfoCollectSchedule> make(const ZQPreClassTestContext& context,
                                                           ZQTimerSource& timers = ZQTimerSource::system(),
                                                           int delayMs = DelayMs);

    // The room has been entered: a collection for that room and the user's
    // id (both as text) is due after the delay.
    void roomEntered(const QString& roomId, const QString& uid);

    // Collections due and not yet started.
    int pending() const { return m_pending; }
    // The running collection's collector; none between collections.
    ZQRoomInfoCollecter* roomInfoCollecter() const { return m_collecter; }

private:
    ZQRoomInfoCollectSchedule(const ZQPreClassTestContext& context, ZQTimerSource& timers, int delayMs);
    void collect(const QString& roomId, const QString& uid);

    ZQPreClassTestContext m_context;
    ZQTimerSource& m_timers;
    int m_delayMs;
    int m_pending = 0;
    QPointer<ZQRoomInfoCollecter> m_collecter;
};
