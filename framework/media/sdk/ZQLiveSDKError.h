#pragma once

#include <QMetaType>
#include <QString>

// An engine error as the classroom page sees it: the program's own code, a
// device-type word ("noError", "loadError", "deviceError", "playout",
// "microphone", "camera" or "unknow") and a fixed message.
struct ZQLiveSDKError {
    quint64 code = 0;
    QString deviceType;
    QString message;

    friend bool operator==(const ZQLiveSDKError&, const ZQLiveSDKError&) = default;
};
Q_DECLARE_METATYPE(ZQLiveSDKError)
