/*
 * Builds the request for one classroom's signature from the id stored at creation, and accepts a
 * reply by its code.
 */
#include "ZQTencentUserSigRequest.h"

#include "platform/settings/ZQSettings.h"

#include <QJsonObject>
#include <QUrl>

std::shared_ptr<ZQTencentUserSigRequest>
ZQTencentUserSigRequest::requestWithClassroomID(const QString& classroomID) {
    auto request = requestWithParameters<ZQTencentUserSigRequest>();
    request->m_classroomID = classroomID;
    return request;
}

QString ZQTencentUserSigRequest::requestUrl() const {
    const QString host = ZQSettings::shared().value(QLatin1String(ZQSettings::InternalTestApiHost)).trimmed();
    // Encoding keeps the id from changing the path: "a/b" becomes "a%2Fb" and stays one segment.
    return QStringLiteral("http://") + host + QStringLiteral("/online-classroom/api/v1/signal/nodes/") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_classroomID));
}

bool ZQTencentUserSigRequest::validResponse(const QJsonValue& response) const {
    // A reply that is no object is refused before a code is looked for.
    return response.isObject() && replyCode(response.toObject()) == 200;
}
