/*
 * Asks for the resource list of a user, or of one classroom when an id is given; the base class
 * receives the finished parameters.
 */
#include "ZQCacheDataRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"

#include <QJsonObject>

namespace {
QJsonObject parametersFor(quint64 userId, const std::optional<QString>& classroomId) {
    QJsonObject parameters{{QStringLiteral("userId"), double(userId)},
                           {QStringLiteral("subject"), QStringLiteral("math")}};
    // Without a classroom the key is left out altogether; an id that is present but empty would
    // still be sent.
    if (classroomId)
        parameters.insert(QStringLiteral("classroomId"), *classroomId);
    return parameters;
}
} // namespace

ZQCacheDataRequest::ZQCacheDataRequest(quint64 userId, const std::optional<QString>& classroomId)
    : ZQRequest(parametersFor(userId, classroomId)) {}

QString ZQCacheDataRequest::requestUrl() const {
    return Enviroment::decorateURLString(ZQM_RES_CACHEDATA_API());
}
