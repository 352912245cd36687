/*
 * Builds errors of the socket's own domain, filling in a standard name when no reason is given.
 */
#include "ZQCloudWebSocketError.h"

#include "ZQCloudWebSocketCodes.h"

ZQCloudWebSocketError ZQCloudWebSocketError::errorWithCode(qint64 code, const QString& reason) {
    static const char* const kStatusNames[] = {
        "Normal", "Going Away",    "Protocol Error",  "Unhandled Type",  nullptr, "No Status Received",
        nullptr,  "Invalid UTF-8", "Policy Violated", "Message Too Big",
    };
    ZQCloudWebSocketError error;
    error.domain = QString::fromLatin1(Domain);
    error.code = code;
    error.description = reason;
    using namespace ZQCloudWebSocketCloseCode;
    // Only a null reason takes the name, an empty one stays; a code two above Normal reads entry
    // 2, "Protocol Error".
    if (reason.isNull() && code >= Normal && code <= MessageTooBig && kStatusNames[code - Normal])
        error.description = QString::fromLatin1(kStatusNames[code - Normal]);
    return error;
}
