#pragma once

#include "ZQPreClassTestContext.h"
#include "ZQRoomInfoCollecter.h"

#include <QObject>
#include <QPointer>
#include <functional>

// When a room's information is collected: a while (10 s) after the room was
// entered, once. What a classroom's owner holds for its room; the collector
// it makes is kept as long as the schedule. Main thread only.
class ZQRoomInfoCollectSchedule : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 10000;

    // Calls `fire` once after `ms`, unless `context` is gone by then.
    using Timer = std::function<void(int ms, QObject* context, std::function<void()> fire)>;
    static void singleShot(int ms, QObject* context, std::function<void()> fire);

    explicit ZQRoomInfoCollectSchedule(const ZQPreClassTestContext& context, Timer timer = singleShot,
                                       QObject* parent = nullptr);

    // The room has been entered: its collection starts after the delay, for
    // that room and the user's id (both as text). Only the first call counts.
    void roomEntered(const QString& roomId, const QString& uid);

    bool isScheduled() const { return m_scheduled; }
    // The collector, from the start of the collection on.
    ZQRoomInfoCollecter* roomInfoCollecter() const { return m_collecter; }

private:
    ZQPreClassTestContext m_context;
    Timer m_timer;
    bool m_scheduled = false;
    QPointer<ZQRoomInfoCollecter> m_collecter;
};
