#pragma once

#include "speech/evaluator/ZQCloudSpeechError.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class ZQCloudSpeechClient;

// Receives a streaming client's events, on the main thread.
class ZQCloudSpeechClientDelegate {
public:
    virtual ~ZQCloudSpeechClientDelegate() = default;
    // The socket opened, or connect() found it open.
    virtual void clientDidConnected(ZQCloudSpeechClient& client) = 0;
    virtual void clientDidDisconnected(ZQCloudSpeechClient& client, const QString& message) = 0;
    // A binary message: its "code", "message" and "data"; none when the package
    // fails verification.
    virtual void clientDidReceiveResult(ZQCloudSpeechClient& client,
                                        const std::optional<QVariantMap>& result) = 0;
    virtual void clientDidFailWithError(ZQCloudSpeechClient& client, const ZQCloudSpeechError& error) = 0;
};
