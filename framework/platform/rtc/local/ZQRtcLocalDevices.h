#pragma once

#include "ZQRtcLocalTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QVector>

class QAudioSink;
class QAudioSource;
class QCamera;
class QIODevice;
class QMediaCaptureSession;
class QVideoSink;

// The machine's cameras, microphones and speakers as Qt Multimedia lists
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
    // Opens the camera with the id; failed() follows when it cannot.
    explicit ZQRtcCameraSource(const QString& id, QObject* parent = nullptr);
    ~ZQRtcCameraSource() override;

    // Null until the camera has delivered a picture.
    QImage latestFrame() const { return m_latest; }

signals:
    void failed(const QString& reason);

private:
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_latest;
};

// A real microphone in the engine's audio format (16 kHz mono).
class ZQRtcMicrophoneSource : public QObject {
    Q_OBJECT
public:
    explicit ZQRtcMicrophoneSource(const QString& id, QObject* parent = nullptr);
    ~ZQRtcMicrophoneSource() override;

    bool isOpen() const { return m_io != nullptr; }
    // Up to `count` samples recorded since the last read; silence for what
    // the device has not delivered.
    QVector<qint16> read(int count);

private:
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
};

// A real speaker in the engine's audio format.
class ZQRtcSpeakerSink : public QObject {
    Q_OBJECT
public:
    explicit ZQRtcSpeakerSink(const QString& id, QObject* parent = nullptr);
    ~ZQRtcSpeakerSink() override;

    bool isOpen() const { return m_io != nullptr; }
    void write(const QVector<qint16>& samples);

private:
    QAudioSink* m_sink = nullptr;
    QIODevice* m_io = nullptr;
};
