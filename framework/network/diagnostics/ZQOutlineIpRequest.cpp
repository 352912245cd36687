/*
 * Builds the request's address from the configured host, read anew on each call.
 */
#include "ZQOutlineIpRequest.h"

#include "platform/settings/ZQSettings.h"

QString ZQOutlineIpRequest::requestUrl() const {
    return QStringLiteral("http://") +
           ZQSettings::shared().value(QString::fromLatin1(ZQSettings::IpLocationHost)) + QLatin1String(Path);
}
