/*
 * Declares the Qt Multimedia camera, microphone, speaker and decoder, and the ZQQtRtcLocalMedia
 * that opens them. Callers pull pictures with latestFrame() and sound with read(), push sound with
 * write(), and get decoded sound by signal after start(). The Qt objects are children of their
 * wrappers, so the raw pointers here need no delete.
 */
#pragma once

#include "platform/rtc/local/ZQRtcAudioDecoder.h"
#include "platform/rtc/local/ZQRtcLocalDevices.h"

#include <memory>

class QAudioBuffer;
class QAudioDecoder;
class QAudioSink;
class QAudioSource;
class QCamera;
class QFile;
class QIODevice;
class QMediaCaptureSession;
class QVideoSink;

// The local engine's camera through Qt Multimedia.
class ZQQtRtcCameraSource : public ZQRtcCameraSource {
    Q_OBJECT
public:
    explicit ZQQtRtcCameraSource(const QString& id, QObject* parent = nullptr);
    ~ZQQtRtcCameraSource() override;

    // Null until the first picture has come; after that the same picture is returned until a newer
    // one replaces it.
    QImage latestFrame() const override { return m_latest; }

private:
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_latest;
};

class ZQQtRtcMicrophoneSource : public ZQRtcMicrophoneSource {
    Q_OBJECT
public:
    explicit ZQQtRtcMicrophoneSource(const QString& id, QObject* parent = nullptr);
    ~ZQQtRtcMicrophoneSource() override;

    // Settled in the constructor: m_io is not changed afterwards.
    bool isOpen() const override { return m_io != nullptr; }
    QVector<qint16> read(int count) override;

private:
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
};

class ZQQtRtcSpeakerSink : public ZQRtcSpeakerSink {
    Q_OBJECT
public:
    explicit ZQQtRtcSpeakerSink(const QString& id, QObject* parent = nullptr);
    ~ZQQtRtcSpeakerSink() override;

    bool isOpen() const override { return m_io != nullptr; }
    void write(const QVector<qint16>& samples) override;

private:
    QAudioSink* m_sink = nullptr;
    // Belongs to m_sink; null when the device was not found, refused the format or failed to
    // start.
    QIODevice* m_io = nullptr;
};

// A sound file through QAudioDecoder, brought down to one channel and the
// engine's rate by the nearest sample.
class ZQQtRtcAudioDecoder : public ZQRtcAudioDecoder {
    Q_OBJECT
public:
    explicit ZQQtRtcAudioDecoder(const QString& file, QObject* parent = nullptr);
    ~ZQQtRtcAudioDecoder() override;

    void start() override;
    void stop() override;

private:
    // Turns one decoded buffer into engine samples and emits them.
    void decoded(const QAudioBuffer& buffer);

    QAudioDecoder* m_decoder = nullptr;
    // Set only for files in Qt resources, which the decoder reads through a device; it must
    // outlive the decoding.
    std::unique_ptr<QFile> m_resource;
};

class ZQQtRtcLocalMedia : public ZQRtcLocalMedia {
public:
    ZQRtcCameraSource* openCamera(const QString& id, QObject* parent) override;
    ZQRtcMicrophoneSource* openMicrophone(const QString& id, const ZQRtcVoiceProcessing& processing,
                                          const ZQRtcSpeakerSink* speaker, QObject* parent) override;
    ZQRtcSpeakerSink* openSpeaker(const QString& id, QObject* parent) override;
    ZQRtcAudioDecoder* decodeAudio(const QString& file, QObject* parent) override;
};
