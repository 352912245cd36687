#pragma once

#include "speech/evaluator/ZQCloudSpeechConfiguration.h"
#include "speech/evaluator/ZQCloudSpeechError.h"
#include "speech/evaluator/ZQCloudSpeechOptions.h"
#include "speech/evaluator/ZQCloudSpeechRecording.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class ZQCloudSpeechReporterHolder;
class ZQCloudSpeechTimer;

// Records one utterance with voice-activity detection and uploads the
// recording, without scoring it. Used on the main thread only; every handler
// is called there.
class ZQCloudSpeechDetector : public QObject {
    Q_OBJECT

public:
    // The upload ended: "vad" and the recording's address (null on failure).
    using UploadHandler = std::function<void(const QString& name, const QString& audioUrl)>;
    using VadHandler = std::function<void(qint32 state)>;
    // The recording ended, with the failure when it did not run.
    using CompleteHandler = std::function<void(const std::optional<ZQCloudSpeechError>& error)>;

    // The reporters are the process's speech reporters (may be gone first).
    ZQCloudSpeechDetector(QPointer<ZQCloudSpeechReporterHolder> reporters,
                          ZQCloudSpeechConfiguration::DeviceId deviceId, QObject* parent = nullptr);
    // Discards the process's current reporter, which still finishes the
    // recordings it has queued.
    ~ZQCloudSpeechDetector() override;

    // Nothing while running; otherwise a new recording begins.
    void start();
    // Only while running: ends the recording and tells `completeHandler`; the
    // upload follows once the recording is handed over.
    void stop();
    // Handed-in 16 kHz 16-bit mono PCM, taken only while running without the
    // microphone.
    void feed(const QByteArray& pcm);
    // The capture's level, 0 to 1.
    float volume() const { return m_recording.peakPower(); }

    QString appId() const { return m_appId; }
    void setAppId(const QString& appId) { m_appId = appId; }
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }
    // Records the microphone; otherwise audio comes through `feed`.
    bool enableRecord() const { return m_enableRecord; }
    void setEnableRecord(bool enable) { m_enableRecord = enable; }
    // 1 MP3, 0 WAV.
    qint64 audioFormat() const { return m_audioFormat; }
    void setAudioFormat(qint64 format) { m_audioFormat = format; }
    float vadSensivity() const { return m_vadSensivity; }
    void setVadSensivity(float sensivity) { m_vadSensivity = sensivity; }
    // Seconds.
    float vadDuration() const { return m_vadDuration; }
    void setVadDuration(float seconds) { m_vadDuration = seconds; }
    // Seconds; 0 or less, no limit.
    float maxRecordDuration() const { return m_maxRecordDuration; }
    void setMaxRecordDuration(float seconds) { m_maxRecordDuration = seconds; }
    bool isRunning() const { return m_running; }
    const std::optional<ZQCloudSpeechError>& error() const { return m_error; }
    const ZQCloudSpeechOptions& options() const { return m_options; }
    // The current recording's id, a digest of a track id.
    QString scroeId() const { return m_scroeId; }
    // The current recording's file.
    QString currentFilePath() const;

    // Also switches the upload on.
    void setUploadHandler(UploadHandler handler) { m_uploadHandler = std::move(handler); }
    void setVadHandler(VadHandler handler) { m_vadHandler = std::move(handler); }
    void setCompleteHandler(CompleteHandler handler) { m_completeHandler = std::move(handler); }
    // The microphone of later recordings (the system's by default).
    void setMicrophone(ZQCloudAudioSession::DeviceFactory microphone) {
        m_recording.setMicrophone(std::move(microphone));
    }

private:
    void startSequence();
    void refreshScoreId();
    void startAudioSession();
    void uploadFileToCDN(const QString& path, const QString& scoreId);
    void failedWithCode(const QString& code, const QString& message);
    void failedWithError(const ZQCloudSpeechError& error);
    void stopRecordTimer();

    QPointer<ZQCloudSpeechReporterHolder> m_reporters;
    ZQCloudSpeechConfiguration::DeviceId m_deviceId;
    QString m_appId;
    QString m_userId;
    bool m_enableRecord = false;
    qint64 m_audioFormat = 0;
    float m_vadSensivity = 0;
    float m_vadDuration = 0;
    float m_maxRecordDuration = 0;
    bool m_running = false;
    UploadHandler m_uploadHandler;
    VadHandler m_vadHandler;
    CompleteHandler m_completeHandler;
    std::optional<ZQCloudSpeechError> m_error;
    ZQCloudSpeechOptions m_options;
    QString m_scroeId;
    ZQCloudSpeechRecording m_recording;
    std::unique_ptr<ZQCloudSpeechTimer> m_recordTimer;
};
