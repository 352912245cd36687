#include "ZQRoomInfoCollectSchedule.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcRoomInfo, "tandeo.preclass")
} // namespace

void ZQRoomInfoCollectSchedule::singleShot(int ms, QObject* context, std::function<void()> fire) {
    QTimer::singleShot(ms, context, std::move(fire));
}

ZQRoomInfoCollectSchedule::ZQRoomInfoCollectSchedule(const ZQPreClassTestContext& context, Timer timer,
                                                     QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_timer(std::move(timer)) {}

void ZQRoomInfoCollectSchedule::roomEntered(const QString& roomId, const QString& uid) {
    if (m_scheduled)
        return;
    m_scheduled = true;
    m_timer(DelayMs, this, [this, roomId, uid] {
        m_collecter = new ZQRoomInfoCollecter(m_context, this);
        m_collecter->collectRoomInfoBy(
            roomId, uid, [roomId](const QVariant&, const std::optional<ZQRequestError>& error) {
                if (error)
                    qCInfo(lcRoomInfo) << "the room information of" << roomId
                                       << "was not taken:" << error->code << error->message;
            });
    });
}
