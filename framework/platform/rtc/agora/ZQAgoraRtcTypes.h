#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The values of the Agora-style engine interface.

// Device types: what each engine device is.
enum class ZQAgoraMediaDeviceType : int {
    Unknown = -1,
    AudioPlayout = 0,
    AudioRecording = 1,
    VideoRender = 2,
    VideoCapture = 3,
};

struct ZQAgoraRtcDeviceInfo {
    ZQAgoraMediaDeviceType type = ZQAgoraMediaDeviceType::Unknown;
    QString deviceId;
    QString deviceName;
};

// One speaker of a volume report; uid 0 is the own user.
struct ZQAgoraRtcAudioVolumeInfo {
    quint64 uid = 0;
    quint64 volume = 0; // 0 to 255
};

struct ZQAgoraRtcLocalVideoStats {
    qint64 sentBitrate = 0; // kbit/s
    qint64 sentFrameRate = 0;
};

struct ZQAgoraRtcRemoteVideoStats {
    quint64 uid = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 receivedBitrate = 0; // kbit/s
    qint64 rendererOutputFrameRate = 0;
    qint64 rxStreamType = 0; // 0 high, 1 low
};

struct ZQAgoraRtcRemoteAudioStats {
    quint64 uid = 0;
    qint64 quality = 0;               // 1 excellent ... 6 down
    qint64 networkTransportDelay = 0; // ms
    qint64 audioLossRate = 0;         // percent
};

struct ZQAgoraChannelStats {
    qint64 userCount = 0;
    quint64 txBytes = 0;
    quint64 rxBytes = 0;
    double cpuTotalUsage = 0; // percent of the machine
};

// The reasons of a remote user's going offline.
enum class ZQAgoraUserOfflineReason : int { Quit = 0, Dropped = 1 };
