/*
 * Checks that an upload base is a valid http or https URL with a host, and accepts plain http only
 * for loopback hosts.
 */
#include "ZQStorageEndpoint.h"

#include <QHostAddress>

namespace ZQStorageEndpoint {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Other host names do not parse as an address and count as not loopback; no DNS lookup is
    // made.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString problem(const QUrl& base) {
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("\"%1\" is no http or https URL").arg(base.toString());
    if (scheme == QLatin1String("http") && !isLoopbackHost(base.host()))
        return QStringLiteral("plain http is only allowed to loopback hosts: %1").arg(base.toString());
    return {};
}

} // namespace ZQStorageEndpoint
