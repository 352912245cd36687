/*
 * Requests room information from one host after another by calling itself from the failure
 * callback. m_domainIndex carries the progress between calls and is never set back, so a tool is
 * used up once it has passed its last host.
 */
#include "ZQMRoomInfoTool.h"

#include "classroom/room/ZQRoomInfoRequest.h"
#include "http/ZQRequestManager.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRoomInfoTool, "tandeo.classroom.roominfo")

ZQMRoomInfoTool::ZQMRoomInfoTool(const QString& roomId, const QString& roomToken, QStringList domainArr,
                                 ZQRequestManager& sender, QObject* parent)
    : QObject(parent)
    , m_roomId(roomId)
    , m_roomToken(roomToken)
    , m_domainArr(std::move(domainArr))
    , m_sender(sender) {}

void ZQMRoomInfoTool::reqRoomInfoWithFinish(Finish finish) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_domainIndex >= m_domainArr.size()) {
        // Without a host the request would go to no service at all.
        qCWarning(lcRoomInfoTool) << "no room-information host left for room" << m_roomId;
        if (finish)
            finish(std::nullopt, ZQRequestError::urlLoading(ZQRequestError::BadUrl));
        return;
    }
    auto request = ZQRoomInfoRequest::requestWithRoomID(m_roomId, m_roomToken);
    request->setSwitchDomain(m_domainArr.at(m_domainIndex));
    // Advanced before sending, so that a retry from the callback takes the next host.
    ++m_domainIndex;
    // With two hosts, the first request leaves the index at 1 and last false; the second leaves it
    // at 2 and last true, so its failure is reported.
    const bool last = m_domainIndex == m_domainArr.size();
    QPointer<ZQMRoomInfoTool> self(this);
    m_sender.sendRequest(
        request, this,
        [self, last, finish](const QVariant& result, const std::optional<ZQRequestError>& error) {
            if (!error || last) {
                if (!finish)
                    return;
                std::optional<ZQRoomInfo> roomInfo;
                // A result of another type leaves roomInfo empty even without an error, so finish
                // must check both arguments.
                if (result.canConvert<ZQRoomInfo>())
                    roomInfo = result.value<ZQRoomInfo>();
                finish(roomInfo, error);
                return;
            }
            // If the tool is gone, the retries end here and finish is not called.
            if (self)
                self->reqRoomInfoWithFinish(finish);
        });
}

QStringList ZQMRoomInfoTool::configuredHosts() {
    QStringList hosts;
    for (const char* key : {ZQSettings::RoomInfoHost, ZQSettings::RoomInfoAlternativeHost}) {
        const QString host = ZQSettings::shared().value(QLatin1String(key)).trimmed();
        if (!host.isEmpty())
            hosts.append(host);
    }
    return hosts;
}
