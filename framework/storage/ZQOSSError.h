#pragma once

#include <QString>
#include <QtGlobal>

// Why a put to object storage failed: a domain, a code and a text for the log.
struct ZQOSSError {
    // No signature could be made for the request (no access key pair).
    static constexpr const char* SigningDomain = "OSSError";
    static constexpr qint64 SigningFailed = -1001;

    // The client gave up before or while talking to the service.
    static constexpr const char* ClientDomain = "OSSClientError";
    enum ClientCode : qint64 {
        InvalidArgument = 1, // no bucket, no object key or no usable endpoint
        FileUnreadable = 2,  // the local file is missing or cannot be read
        NetworkFailure = 3,  // the connection failed or broke off
        TimedOut = 4,        // no progress for the request time-out, or the resource time-out ran out
        Cancelled = 5,       // the put's progress handler cancelled it
    };

    // The service answered with an HTTP status outside 200-299; the code is the status.
    static constexpr const char* ServerDomain = "OSSServerError";

    QString domain;
    qint64 code = 0;
    QString message;

    QString description() const { return QStringLiteral("%1 %2: %3").arg(domain).arg(code).arg(message); }
};
