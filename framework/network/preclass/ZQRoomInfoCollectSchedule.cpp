#include "ZQRoomInfoCollectSchedule.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcRoomInfo, "tandeo.preclass")
} // namespace

void ZQRoomInfoCollectSchedule::singleShot(int ms, QObject* context, std::function<void()> fire) {
    QTimer::singleShot(ms, context, std::move(fire));
}

std::shared_ptr<ZQRoomInfoCollectSchedule>
ZQRoomInfoCollectSchedule::make(const ZQPreClassTestContext& context, Timer timer) {
    return std::shared_ptr<ZQRoomInfoCollectSchedule>(
        new ZQRoomInfoCollectSchedule(context, std::move(timer)));
}

ZQRoomInfoCollectSchedule::ZQRoomInfoCollectSchedule(const ZQPreClassTestContext& context, Timer timer)
    : m_context(context)
    , m_timer(std::move(timer)) {}

void ZQRoomInfoCollectSchedule::roomEntered(const QString& roomId, const QString& uid) {
    ++m_pending;
    m_timer(DelayMs, this, [self = shared_from_this(), roomId, uid] {
        --self->m_pending;
        self->collect(roomId, uid);
    });
}

void ZQRoomInfoCollectSchedule::collect(const QString& roomId, const QString& uid) {
    if (m_collecter)
        return;
    // Without a parent: the collector goes away by itself once it completed,
    // and its completion keeps the schedule until then.
    auto* collecter = new ZQRoomInfoCollecter(m_context);
    m_collecter = collecter;
    collecter->collectRoomInfoBy(roomId, uid,
                                 [self = shared_from_this(), collecter,
                                  roomId](const QVariant&, const std::optional<ZQRequestError>& error) {
                                     if (error)
                                         qCInfo(lcRoomInfo)
                                             << "the room information of" << roomId
                                             << "was not taken:" << error->code << error->message;
                                     collecter->deleteLater();
                                     if (self->m_collecter == collecter)
                                         self->m_collecter = nullptr;
                                 });
}
