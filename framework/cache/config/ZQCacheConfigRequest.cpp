/*
 * Builds the configuration query from fixed fields and the user's id, and accepts an answer only
 * when it is an object whose code is 200.
 */
#include "ZQCacheConfigRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"

#include <QJsonObject>

ZQCacheConfigRequest::ZQCacheConfigRequest(quint64 userId)
    : ZQRequest(QJsonObject{{QStringLiteral("userId"), double(userId)},
                            {QStringLiteral("subject"), QStringLiteral("math")},
                            {QStringLiteral("clientType"), QStringLiteral("mac")}}) {}

QString ZQCacheConfigRequest::requestUrl() const {
    return Enviroment::decorateURLString(ZQM_RES_CONFIG_API());
}

bool ZQCacheConfigRequest::validResponse(const QJsonValue& response) const {
    if (!response.isObject())
        return false;
    // The code is optional, so an answer without one is refused before the comparison reads it.
    const std::optional<qint64> code = replyCode(response.toObject());
    return code && *code == 200;
}
