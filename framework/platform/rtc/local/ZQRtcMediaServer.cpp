/*
 * Judges a media server address by its scheme and host alone, without contacting it, and fetches
 * the transport factory from the shared media module.
 */
#include "ZQRtcMediaServer.h"

#include "ZQRtcTransport.h"
#include "platform/media/ZQMediaModule.h"

#include <QHostAddress>
#include <QUrl>

namespace ZQRtcMediaServer {

bool isUsable(const QString& server, QString* why) {
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("the address is no URL with a host"));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss") || scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("ws") && scheme != QLatin1String("http"))
        return refuse(QStringLiteral("the scheme %1 is neither wss, https, ws nor http").arg(scheme));
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
        return true;
    return refuse(QStringLiteral("plain %1 is only allowed to a loopback address").arg(scheme));
}

} // namespace ZQRtcMediaServer

ZQRtcTransportFactory* ZQRtcTransportFactory::system() {
    return ZQMediaModule::shared().part<ZQRtcTransportFactory>();
}
