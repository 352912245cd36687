#pragma once

#include "ZQRtcLocalTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QVector>

class ZQRtcAudioDecoder;
class ZQRtcCameraSource;
class ZQRtcMicrophoneSource;
class ZQRtcSpeakerSink;

// The machine's cameras, microphones and speakers as the media module lists
// them, and the sources and sinks the local engine opens on them. Every
// object here lives on the engine's thread.
namespace ZQRtcLocalDevices {

// Cameras: the machine's, then the test pattern camera. Microphones and
// speakers: the machine's only, none where it has no sound card.
QList<ZQRtc::Device> list(ZQRtc::DeviceKind kind);
// The id the engine uses when none was chosen: the system's default device,
// else the first listed; empty when there is none.
QString defaultId(ZQRtc::DeviceKind kind);
bool contains(ZQRtc::DeviceKind kind, const QString& id);

} // namespace ZQRtcLocalDevices

// A real camera: keeps the latest picture it delivered.
class ZQRtcCameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Null until the camera has delivered a picture.
    virtual QImage latestFrame() const = 0;

signals:
    void failed(const QString& reason);
};

// A real microphone in the engine's audio format (48 kHz mono).
class ZQRtcMicrophoneSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Up to `count` samples recorded since the last read; silence for what
    // the device has not delivered.
    virtual QVector<qint16> read(int count) = 0;
};

// A real speaker in the engine's audio format.
class ZQRtcSpeakerSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    virtual void write(const QVector<qint16>& samples) = 0;
    // The name under which a microphone's echo canceller hears what the
    // speaker plays; empty when it cannot.
    virtual QString echoProbe() const { return {}; }
};

// How the own voice is processed before it is sent, as on a call: the echo
// of what the speaker plays is taken out of what the microphone hears, and
// noise and level are evened out.
struct ZQRtcVoiceProcessing {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool gainControl = true;
};

// What the media module makes for the local engine. Every object is a child
// of the parent and lives on its thread.
class ZQRtcLocalMedia {
public:
    static constexpr char PartName[] = "rtc-local";

    // The media module's; null when the module cannot be opened.
    static ZQRtcLocalMedia* system();

    virtual ~ZQRtcLocalMedia() = default;

    // Opens the camera with the id; failed() follows when it cannot.
    virtual ZQRtcCameraSource* openCamera(const QString& id, QObject* parent) = 0;
    // The voice it records is processed as asked, its echo cancelled
    // against what the speaker plays, where the speaker allows it.
    virtual ZQRtcMicrophoneSource* openMicrophone(const QString& id, const ZQRtcVoiceProcessing& processing,
                                                  const ZQRtcSpeakerSink* speaker, QObject* parent) = 0;
    virtual ZQRtcSpeakerSink* openSpeaker(const QString& id, QObject* parent) = 0;
    // A decoder of the file (see ZQRtcAudioClip) that calls back on the parent's thread.
    virtual ZQRtcAudioDecoder* decodeAudio(const QString& file, QObject* parent) = 0;
};
