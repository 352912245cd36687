#pragma once

#include <QString>

// The speech error codes, as texts.
inline constexpr const char* ZQCloudSpeechErrorUnknown = "1000";
inline constexpr const char* ZQCloudSpeechErrorPermissionDenied = "1103";
inline constexpr const char* ZQCloudSpeechErrorNoNetwork = "1104";
inline constexpr const char* ZQCloudSpeechErrorNetworkTimeout = "1105";
inline constexpr const char* ZQCloudSpeechErrorNetException = "1106";
inline constexpr const char* ZQCloudSpeechErrorInvalidResult = "1200";
inline constexpr const char* ZQCloudSpeechErrorAudioRecord = "1201";
inline constexpr const char* ZQCloudSpeechErrorParameter = "4001";

// Why a speech evaluation failed: one of the codes above or a service code,
// a message and the track id of the evaluation.
struct ZQCloudSpeechError {
    QString code;
    // Null when none was given and the code has no default message.
    QString message;
    QString trackId;

    static ZQCloudSpeechError errorWithCode(const QString& code);
    // A null message takes the code's default message.
    static ZQCloudSpeechError errorWithCode(const QString& code, const QString& message);
    // The code's default message; null for a code outside the table.
    static QString defaultMessageWithCode(const QString& code);
};
