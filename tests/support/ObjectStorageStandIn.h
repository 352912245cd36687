#pragma once

#include "LocalPlatform.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The object-storage service's side of a put, on a local platform: it takes
// PUT /<bucket>/<percent-encoded key>, works the signature out again from what
// arrived (its own string to sign, HMAC-SHA1 under the secret), checks the
// body against Content-MD5 and the form of Date, and turns a request with any
// problem away as the service does (403, an XML error). What it took is kept.
class ObjectStorageStandIn {
public:
    struct Put {
        QByteArray target; // the request target as sent
        QString key;       // decoded from the path
        QByteArray body;
        QByteArray contentType;
        QByteArray contentMd5;
        QByteArray date;
        QByteArray authorization;
        QStringList problems; // empty when the request was sound
        bool accepted = false;
    };

    static constexpr const char* Bucket = "tandeo-log";
    static constexpr const char* KeyId = "LTAI4Fz9TestKey1";
    static constexpr const char* Secret = "q8Yv1mT2zN0pR7sW3xK5bL9cD4fH6j";

    explicit ObjectStorageStandIn(LocalPlatform& platform);

    // Settings that point the object storage at this stand-in, with its key pair.
    QVariantMap settings() const;
    // The same without a key pair.
    QVariantMap settingsWithoutKeys() const;

    // Answers a sound put (default: 200, empty body); a test may fail chosen ones.
    std::function<PlatformResponse(const Put&)> answer;

    QList<Put> puts() const;
    QStringList keys() const;

    // The service's error body.
    static PlatformResponse error(int status, const QByteArray& code, const QByteArray& message);

private:
    PlatformResponse take(const PlatformRequest& request);

    LocalPlatform& m_platform;
    mutable QMutex m_mutex;
    QList<Put> m_puts;
};
