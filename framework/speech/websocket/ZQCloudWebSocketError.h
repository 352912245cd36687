#pragma once

#include <QString>
#include <QVariantMap>

// An error of the WebSocket endpoint: a domain, a numeric code, a description
// and further information (the handshake's HTTP status, for example).
struct ZQCloudWebSocketError {
    static constexpr const char* Domain = "ZQCloudWebSocketErrorDomain";

    QString domain;
    qint64 code = 0;
    QString description;
    QVariantMap info;

    // An error of the socket's domain; without a reason, the close codes from
    // Normal to MessageTooBig take their standard names.
    static ZQCloudWebSocketError errorWithCode(qint64 code, const QString& reason = {});
    bool isOwnDomain() const { return domain == QLatin1String(Domain); }
};
