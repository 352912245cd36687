/*
 * Starts a room's information collection some time after each entry, one collection at a time. An
 * entry arms a timer, the timer starts a collector, and the collector's completion clears the way
 * for the next. The timer and completion callbacks hold the schedule by shared pointer, so it
 * lives until the last of them is done.
 */
#include "ZQRoomInfoCollectSchedule.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRoomInfo, "tandeo.preclass")
} // namespace

std::shared_ptr<ZQRoomInfoCollectSchedule>
ZQRoomInfoCollectSchedule::make(const ZQPreClassTestContext& context, ZQTimerSource& timers, int delayMs) {
    // The constructor is private, which std::make_shared cannot reach, so the object is created
    // directly.
    return std::shared_ptr<ZQRoomInfoCollectSchedule>(
        new ZQRoomInfoCollectSchedule(context, timers, delayMs));
}

ZQRoomInfoCollectSchedule::ZQRoomInfoCollectSchedule(const ZQPreClassTestContext& context,
                                                     ZQTimerSource& timers, int delayMs)
    : m_context(context)
    , m_timers(timers)
    , m_delayMs(delayMs) {}

void ZQRoomInfoCollectSchedule::roomEntered(const QString& roomId, const QString& uid) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ++m_pending;
    // Each entry gets its own timer; a new entry neither cancels nor delays an earlier one.
    m_timers.start(this, m_delayMs, false, [self = shared_from_this(), roomId, uid] {
        --self->m_pending;
        self->collect(roomId, uid);
    });
}

void ZQRoomInfoCollectSchedule::collect(const QString& roomId, const QString& uid) {
    // An entry that falls due now is dropped, not queued. With entries at 0 s and 4 s and the
    // default delay, the second is skipped if the first's collection still runs at 14 s.
    if (m_collecter)
        return;
    // Without a parent: the collector goes away by itself once it completed,
    // and its completion keeps the schedule until then.
    auto* collecter = new ZQRoomInfoCollecter(m_context);
    // Set before the collection begins, so that a completion arriving within the call finds it and
    // can clear it.
    m_collecter = collecter;
    collecter->collectRoomInfoBy(roomId, uid,
                                 [self = shared_from_this(), collecter,
                                  roomId](const QVariant&, const std::optional<ZQRequestError>& error) {
                                     if (error)
                                         qCInfo(lcRoomInfo)
                                             << "the room information of" << roomId
                                             << "was not taken:" << error->code << error->message;
                                     // Deleted later, not at once, since the collector may still
                                     // be executing the call that led here.
                                     collecter->deleteLater();
                                     if (self->m_collecter == collecter)
                                         self->m_collecter = nullptr;
                                 });
}
