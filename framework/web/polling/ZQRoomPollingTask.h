#pragma once

#include "ZQPollingTask.h"

// Field names of the probe bodies and replies.
inline constexpr const char* ZQ_MVP_ACCOUNT_ID = "accountId";
inline constexpr const char* ZQ_MVP_CLIENT_TYPE = "clientType";
inline constexpr const char* ZQ_MVP_URL = "mvpUrl";
inline constexpr const char* ZQ_MVP_PROTOCOL_OUTER = "protocol";
inline constexpr const char* ZQ_MVP_PROTOCOL = "mvpProtocol";
inline constexpr const char* ZQ_MVP_CURRENT_SERVER = "currentServer";
inline constexpr const char* ZQ_MVP_NEED_SWITCH = "needSwitch";

// A probe question to one of the two clouds. Only {"code": 200} replies count.
class ZQRoomPollingRequest : public ZQRequest {
public:
    ZQRoomPollingRequest(const QJsonValue& parameters, bool isTencent)
        : ZQRequest(parameters)
        , m_isTencent(isTencent) {}

    bool isTencent() const { return m_isTencent; }
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    bool validResponse(const QJsonValue& response) const override;

private:
    bool m_isTencent;
};

class ZQRoomOutsidePollingRequest : public ZQRoomPollingRequest {
public:
    using ZQRoomPollingRequest::ZQRoomPollingRequest;
    QString requestUrl() const override;
};

class ZQRoomInsidePollingRequest : public ZQRoomPollingRequest {
public:
    using ZQRoomPollingRequest::ZQRoomPollingRequest;
    QString requestUrl() const override;
};

// A probe task: passes on only replies that ask for a switch, and only while
// the task is still resumed.
class ZQRoomPollingTask : public ZQRequestPollingTask {
    Q_OBJECT
public:
    ZQRoomPollingTask(ZQPollingTaskDelegate* delegate, QString identifier, bool isTencent,
                      ZQRequestManager& sender, QObject* parent = nullptr);

    bool isTencent() const { return m_isTencent; }
    void taskDidFinished(const QVariant& result, const std::optional<ZQRequestError>& error) override;

    // "needSwitch" read as a boolean; absent is false.
    static bool needSwitch(const QJsonObject& data);

private:
    bool m_isTencent;
};

class ZQRoomOutsidePollingTask : public ZQRoomPollingTask {
    Q_OBJECT
public:
    using ZQRoomPollingTask::ZQRoomPollingTask;
    ZQRequestPtr request() override;
};

class ZQRoomInsidePollingTask : public ZQRoomPollingTask {
    Q_OBJECT
public:
    using ZQRoomPollingTask::ZQRoomPollingTask;
    ZQRequestPtr request() override;
};
