#pragma once

#include <QString>
#include <QtGlobal>

// Why a call to the speech service failed: a domain, a code and a description.
struct ZQCloudServiceError {
    // The service answered with a code other than success; the code is the service's.
    static constexpr const char* ApiDomain = "ZQCloudSpeechApi";
    // The transport failed (QNetworkReply's error codes) or was cancelled.
    static constexpr const char* NetworkDomain = "QNetworkReply";
    // The answer was no JSON (QJsonParseError's codes).
    static constexpr const char* ParseDomain = "QJsonParseError";
    // The request could not be made: no usable URL, plain http to a host that
    // is not a loopback address, parameters that are no JSON, a cancelled session.
    static constexpr const char* RequestDomain = "ZQCloudSessionManager";

    QString domain;
    qint64 code = 0;
    QString description;
};
