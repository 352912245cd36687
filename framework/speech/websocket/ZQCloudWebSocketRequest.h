#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <utility>

// The upgrade request: the socket's URL, headers copied onto the handshake and
// the connect time-out in seconds (0 for none).
struct ZQCloudWebSocketRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    double timeoutInterval = 0;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};
