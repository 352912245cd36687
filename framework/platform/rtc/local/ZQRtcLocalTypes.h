#pragma once

#include "platform/rtc/ZQRtcVideoFrame.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector>

// The values the local media engine takes and reports. User ids are numbers;
// 0 stands for the engine's own user in its reports.
namespace ZQRtc {

// Results of the engine's operations: 0 or more for success.
enum Result : int {
    Ok = 0,
    Failed = -1,
    InvalidArgument = -2,
    NotReady = -3,
    Refused = -5,
    NotInitialized = -7,
    JoinRejected = -17,  // already in a channel
    LeaveRejected = -18, // in no channel
};

// Errors and warnings the engine reports through its observer.
enum ErrorCode : int {
    GeneralFailure = 1,          // the media server refused or garbled a request, or a stream failed
    JoinTimedOut = 10,           // the channel did not take the user (its id is in use there)
    PlayoutStartFailed = 1009,   // the speaker could not be started
    RecordingStartFailed = 1012, // the microphone could not be started
    CameraStartFailed = 1003,    // the camera could not be started
};
enum WarningCode : int {
    AudioFileOpenFailed = 701, // a mixing, effect or test file could not be read
};

enum class DeviceKind { Camera, Microphone, Speaker };

struct Device {
    QString id;
    QString name;
};

// The camera that is always there: a moving picture drawn by the engine.
inline constexpr char TestPatternCameraId[] = "tandeo-test-pattern";

enum class StreamType { High = 0, Low = 1 };

struct VideoEncoding {
    QSize size{640, 360};
    int frameRate = 15;
    int bitrateKbps = 500;
};

enum class OfflineReason { Quit = 0, Dropped = 1 };

// Whose naming a channel follows: the Agora-style face (and the engine used
// on its own) names its channels by text, the Tencent-style face numbers its
// rooms. A channel "12345" and a room 12345 are two lessons, which never meet
// on a media server.
enum class ChannelSpace { Agora = 0, Tencent = 1 };

// What a face presents to enter a channel beside its name and the user.
struct ChannelAccess {
    ChannelSpace space = ChannelSpace::Agora;
    // The lesson's own pass for the media server: the Agora token or the
    // Tencent signature of the media line; empty for none. A secret.
    QString credential;
};

struct Speaker {
    quint64 uid = 0; // 0: the own user
    int volume = 0;  // 0 to 255
};

struct LocalVideoStats {
    int sentBitrateKbps = 0;
    int sentFrameRate = 0;
};

struct RemoteVideoStats {
    quint64 uid = 0;
    int width = 0;
    int height = 0;
    int receivedBitrateKbps = 0;
    int rendererOutputFrameRate = 0;
    StreamType stream = StreamType::High;
};

struct RemoteAudioStats {
    quint64 uid = 0;
    int quality = 0; // 1 excellent ... 6 down, 0 unknown
    int networkTransportDelayMs = 0;
    int audioLossRate = 0; // percent
};

struct ChannelStats {
    double cpuTotalUsage = 0; // percent of the whole machine
    int users = 0;            // in the channel, the own user included
    quint64 txBytes = 0;
    quint64 rxBytes = 0;
};

// The engine's sound: 48 kHz, one channel, 16 bit, in frames of 20 ms.
inline constexpr int AudioSampleRate = 48000;
inline constexpr int AudioFrameMs = 20;
inline constexpr int AudioFrameSamples = AudioSampleRate * AudioFrameMs / 1000;

// One frame of a user's sound on its way to the others.
struct AudioFrame {
    QVector<qint16> samples;
    qint64 sentAtMs = -1; // on the process's monotonic clock; -1 when the sender is elsewhere
    int encodedBytes = 0; // what it took on the way
};

// One picture of one stream on its way to the others: encoded (the
// in-process channel) or already decoded (a network transport).
struct VideoPacket {
    StreamType stream = StreamType::High;
    QByteArray jpeg;
    ZQRtcVideoFrame picture;
    QSize size;
    qint64 sentAtMs = -1; // on the process's monotonic clock; -1 when the sender is elsewhere
    int encodedBytes = 0;
};

} // namespace ZQRtc
