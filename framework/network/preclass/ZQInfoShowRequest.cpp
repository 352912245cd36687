/*
 * Builds the upload of a classroom's result: the map becomes the JSON body and the classroom id
 * one segment of the address.
 */
#include "ZQInfoShowRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"

#include <QUrl>

ZQInfoShowRequest::ZQInfoShowRequest(QString classroomId, const QVariantMap& result)
    : ZQRequest(QJsonObject::fromVariantMap(result))
    , m_classroomId(std::move(classroomId)) {}

std::shared_ptr<ZQInfoShowRequest>
ZQInfoShowRequest::requestWithClassroomId(const QString& classroomId, const QVariantMap& preClassTestResult) {
    return std::make_shared<ZQInfoShowRequest>(classroomId, preClassTestResult);
}

QString ZQInfoShowRequest::terminalInfoUrl(const QString& classroomId) {
    // Dot segments stay dots when encoded, and the URL's path would climb.
    if (classroomId.isEmpty() || classroomId == QLatin1String(".") || classroomId == QLatin1String(".."))
        return {};
    // Both values go into one arg() call, which does not search inserted text for place markers.
    // With chained calls, a "%2" from an encoded slash ("%2F") could be taken for one.
    return QStringLiteral("%1/%2/terminal/info")
        .arg(Enviroment::decorateURLString(ZQ_SHOWFIREINFO_API()),
             QString::fromLatin1(QUrl::toPercentEncoding(classroomId)));
}
