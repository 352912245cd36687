#pragma once

#include "ZQQosEvent.h"
#include "http/ZQRequest.h"

#include <QList>

// One record, posted as JSON to its kind's collector path.
class ZQQosPushRequest : public ZQRequest {
public:
    // None when there is no record.
    static std::shared_ptr<ZQQosPushRequest> initWithEvent(const ZQQosEventPtr& event);
    QString requestUrl() const override { return m_url; }
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }

private:
    QString m_url;
};

// Records of one kind, posted as a JSON array to the first record's batch path.
class ZQQoSBatchPushRequest : public ZQRequest {
public:
    // None when the list is empty.
    static std::shared_ptr<ZQQoSBatchPushRequest> initWithEvents(const QList<ZQQosEventPtr>& events);
    QString requestUrl() const override { return m_url; }
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    QString eventClass() const { return m_eventClass; }

private:
    QString m_url;
    QString m_eventClass;
};

// Whether the platform collects QoS for students; the whole answer is the result.
class ZQQosSwitchRequest : public ZQRequest {
public:
    QString requestUrl() const override;
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }
};

// Plain JSON posts to fixed collector paths.
class ZQQosJsonPostRequest : public ZQRequest {
public:
    using ZQRequest::ZQRequest;
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
};
class ZQPushQoSDataRequest : public ZQQosJsonPostRequest {
public:
    using ZQQosJsonPostRequest::ZQQosJsonPostRequest;
    QString requestUrl() const override;
};
class ZQQoSBatchUploadRequest : public ZQQosJsonPostRequest {
public:
    using ZQQosJsonPostRequest::ZQQosJsonPostRequest;
    QString requestUrl() const override;
};
class ZQAgoraDataRequest : public ZQQosJsonPostRequest {
public:
    using ZQQosJsonPostRequest::ZQQosJsonPostRequest;
    QString requestUrl() const override;
};
