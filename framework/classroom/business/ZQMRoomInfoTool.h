#pragma once

#include "classroom/room/ZQRoomInfo.h"
#include "http/ZQRequestError.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class ZQRequestManager;

// Fetches a classroom's room information from the platform's room-information
// hosts: the primary first, then its alternative, each tried once per tool.
// A fetch reports the first success or the last host's failure; a fetch with
// no host left fails at once (BadUrl). Main thread only.
class ZQMRoomInfoTool : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void(const std::optional<ZQRoomInfo>& roomInfo,
                                      const std::optional<ZQRequestError>& error)>;

    // domainArr: the hosts, primary first (host names with optional ports).
    ZQMRoomInfoTool(const QString& roomId, const QString& roomToken, QStringList domainArr,
                    ZQRequestManager& sender, QObject* parent = nullptr);

    QString roomId() const { return m_roomId; }
    QString roomToken() const { return m_roomToken; }
    QStringList domainArr() const { return m_domainArr; }
    qsizetype domainIndex() const { return m_domainIndex; }

    void reqRoomInfoWithFinish(Finish finish);

    // The build's room-information hosts, primary first; empty ones left out.
    static QStringList configuredHosts();

private:
    QString m_roomId;
    QString m_roomToken;
    QStringList m_domainArr;
    qsizetype m_domainIndex = 0;
    ZQRequestManager& m_sender;
};
