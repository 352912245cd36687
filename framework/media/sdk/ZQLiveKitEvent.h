#pragma once

#include "model/ZQBaseObject.h"

#include <QVariant>
#include <optional>

// One report of a media session to its owner: an event code and its payload.
// The payload's type is fixed by the code (see Code); some codes carry none.
class ZQLiveKitEvent : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 eventType MEMBER eventType)
public:
    enum Code : quint64 {
        CameraNotReady = 1,   // ZQLiveSDKError of engine code 1003: no camera 5 s after the preview
        CameraReady = 2,      // none
        MicrophoneSilent = 3, // ZQLiveSDKError: the own volume stayed 0 for 30 s
        JoinFailed = 4,       // none
        UserJoined = 5,       // quint64 user id
        UserOffline = 6,      // quint64 user id
        PageEvent = 7,        // ZQJSBridgeEventPtr to send to the page as it is
        EngineError = 8,      // ZQLiveSDKError
        MicrophoneError = 9,  // ZQLiveSDKMicrophoneError
        AudioVolume = 10,     // ZQJSBridgeEventPtr holding a ZQJSIndicateAudioEvent
        LastMileQuality = 12, // quint64 quality 0-6
        RemoteVideoOff = 13,  // quint64 user id
        RemoteVideoOn = 14,   // quint64 user id
        SystemQuality = 15,   // QJsonObject {"network", "cpu", "mem"}
        RemoteAudioMute = 16, // QJsonObject {"uid", "mute"}
        CameraError = 17,     // QJsonObject {"code", "message"}
        ConnectionUp = 18,    // none
        ConnectionLost = 19,  // none
    };

    ZQLiveKitEvent() = default;
    explicit ZQLiveKitEvent(quint64 type, QVariant payload = QVariant())
        : eventType(type)
        , obj(std::move(payload)) {}

    // The user id of the codes that carry one; none for another payload.
    std::optional<quint64> userId() const {
        bool ok = false;
        const quint64 uid = obj.toULongLong(&ok);
        return ok ? std::optional<quint64>(uid) : std::nullopt;
    }

    quint64 eventType = 0;
    QVariant obj;
};
