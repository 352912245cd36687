#pragma once

#include "http/ZQRequest.h"

#include <QJsonObject>
#include <QVariantMap>

// Posts a machine and network result to the classroom's terminal-information
// endpoint, as a JSON body. The whole reply is the result; a reply whose
// "code" is neither 200 nor 0 is an error.
class ZQInfoShowRequest : public ZQRequest {
public:
    ZQInfoShowRequest(QString classroomId, const QVariantMap& result);
    static std::shared_ptr<ZQInfoShowRequest> requestWithClassroomId(const QString& classroomId,
                                                                     const QVariantMap& preClassTestResult);

    const QString& classroomId() const { return m_classroomId; }

    // The endpoint of a classroom. The id is percent-encoded, so whatever a
    // page passes stays one path segment of its own. An id that cannot be one
    // (none, "." or "..") gives no URL: the sender then fails the request
    // without sending it.
    static QString terminalInfoUrl(const QString& classroomId);

    QString requestUrl() const override { return terminalInfoUrl(m_classroomId); }
    QString method() const override { return QStringLiteral("post"); }
    SerializeType serializeType() const override { return Json; }
    QJsonValue jsonObjectFromResponseObject(const QJsonValue& response) const override { return response; }

private:
    QString m_classroomId;
};
