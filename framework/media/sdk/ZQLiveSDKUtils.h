#pragma once

#include "ZQLiveSDKError.h"
#include "ZQLiveSDKMicrophoneError.h"

#include <QString>
#include <optional>

// The engines' numeric error and quality codes turned into the program's
// error values and quality numbers. Every mapping is total and stateless, so
// the adapters call them from the engines' threads.
class ZQLiveSDKUtils {
public:
    ZQLiveSDKUtils() = delete;

    // An engine quality (0 unknown, 1 excellent ... 6 down); anything else is 0.
    static quint64 networkQualityWith(quint64 quality);
    // Built for the Agora engine's codes; every other code is the "unknow" error.
    static ZQLiveSDKError errorWith(qint64 code);
    static std::optional<ZQLiveSDKMicrophoneError> microPhoneErrorWith(qint64 code);
    static bool isCameraError(qint64 code);
    static std::optional<QString> cameraErrorMessageWith(qint64 code);

    static bool isMicroPhoneErrorForTencent(qint32 code);
    static std::optional<ZQLiveSDKMicrophoneError> microPhoneErrorForTencent(qint32 code);
    static bool isCameraErrorForTencent(qint32 code);
    static std::optional<QString> cameraErrorMessageForTencent(qint32 code);
};
