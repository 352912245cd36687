#pragma once

#include <QMetaType>
#include <QString>

// A microphone failure: the engine's own error code and a fixed message.
struct ZQLiveSDKMicrophoneError {
    qint64 code = 0;
    QString message;

    friend bool operator==(const ZQLiveSDKMicrophoneError&, const ZQLiveSDKMicrophoneError&) = default;
};
Q_DECLARE_METATYPE(ZQLiveSDKMicrophoneError)
