#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The values of the TRTC-style engine interface. Users are known by the text
// of their id; rooms and applications by number.

// What a client presents to enter a room.
struct ZQTRTCParams {
    quint32 sdkAppId = 0;
    QString userId; // the decimal text of a number from 1 up
    QString userSig;
    quint32 roomId = 0; // 1 up; 0 is no room
};

enum class ZQTRTCAppScene : int { VideoCall = 0, Live = 1 };

// How the engine trades picture for fluency when the network is short, and
// who decides it.
struct ZQTRTCNetworkQosParam {
    enum Preference : qint64 { Smooth = 1, Clear = 2 };
    enum ControlMode : qint64 { ClientControl = 0, ServerControl = 1 };

    Preference preference = Clear;
    ControlMode controlMode = ServerControl;
};

enum class ZQTRTCVideoStreamType : int { Big = 0, Small = 1 };

// How the local picture covers its view.
enum class ZQTRTCVideoFillMode : int { Fill = 0, Fit = 1 };

// Error codes the engine reports with its error report.
enum ZQTRTCErrorCode : int {
    ZQTRTCErrCameraStartFail = -1301,
    ZQTRTCErrMicrophoneStartFail = -1302,
    ZQTRTCErrSpeakerStartFail = -1321,
    ZQTRTCErrRoomEnterFail = -3301, // the room did not take the user
};

struct ZQTRTCMediaDeviceInfo {
    QString deviceId;
    QString deviceName;
};

// One speaker of a volume report; the own user's entry has no user id.
struct ZQTRTCVolumeInfo {
    QString userId;
    quint32 volume = 0; // 0 to 100
};

// One link's quality: 0 unknown, 1 excellent, 2 good, 3 poor, 4 bad, 5 very
// bad, 6 down. The own link has no user id.
struct ZQTRTCQualityInfo {
    QString userId;
    qint64 quality = 0;
};

struct ZQTRTCLocalStatistics {
    ZQTRTCVideoStreamType streamType = ZQTRTCVideoStreamType::Big;
    quint32 videoBitrate = 0; // kbit/s
    quint32 frameRate = 0;
};

// What was received of one remote user in the period.
struct ZQTRTCRemoteStatistics {
    QString userId;
    ZQTRTCVideoStreamType streamType = ZQTRTCVideoStreamType::Big;
    quint32 width = 0;
    quint32 height = 0;
    quint32 videoBitrate = 0; // kbit/s
    quint32 frameRate = 0;
    quint32 finalLoss = 0; // percent of the user's audio lost
};

struct ZQTRTCStatistics {
    quint32 systemCpu = 0; // percent of the whole machine
    quint32 rtt = 0;       // ms
    quint32 upLoss = 0;    // percent
    quint32 downLoss = 0;  // percent
    quint64 sentBytes = 0;
    quint64 receivedBytes = 0;
    QList<ZQTRTCLocalStatistics> localStatistics;
    QList<ZQTRTCRemoteStatistics> remoteStatistics;
};

// One sound effect to play.
struct ZQTRTCAudioEffectParam {
    int effectId = 0;
    QString path;
    int loopCount = 0; // further plays after the first
    bool publish = false;
    int volume = 100; // 0 to 100
};
