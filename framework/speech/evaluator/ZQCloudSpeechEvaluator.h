#pragma once

#include "ZQCloudSpeechConfiguration.h"
#include "ZQCloudSpeechError.h"
#include "ZQCloudSpeechOptions.h"
#include "ZQCloudSpeechRecording.h"
#include "speech/client/ZQCloudSpeechClientDelegate.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// Scores a child's spoken answer, one evaluation at a time: records it, streams
// it to the scoring service (init package, audio, stop package), turns the
// final reply into the result and uploads the recording when the service kept
// none. Used on the main thread only; every handler is called there.
class ZQCloudSpeechClient;
class ZQCloudSpeechTimer;

class ZQCloudSpeechEvaluator : public QObject {
    Q_OBJECT

public:
    enum Status : qint64 {
        Idle = 1,
        Recording = 2,
        // The recording is sent; the result (or its upload) is awaited.
        Processing = 3,
        Interrupted = 4,
        Closed = 5,
        Failed = 6,
        Succeeded = 7,
    };

    // After every status change.
    using Handler = std::function<void()>;
    // The voice-activity detector's state.
    using VadHandler = std::function<void(qint32 state)>;
    // The recording's upload ended: the score id and the audio URL (null on
    // failure).
    using UploadHandler = std::function<void(const QString& scoreId, const QString& audioUrl)>;
    using DebugHandler = std::function<void(const QString& key, const QVariantMap& information)>;
    // An intermediate reply's data.
    using MiddleHandler = std::function<void(const QVariantMap& data)>;

    // The debug events' keys.
    static constexpr const char* DebugStart = "ZQCloudSpeechEvaluator_Start";
    static constexpr const char* DebugStop = "ZQCloudSpeechEvaluator_Stop";
    static constexpr const char* DebugClosed = "ZQCloudSpeechEvaluator_Closed";
    static constexpr const char* DebugInterrupted = "ZQCloudSpeechEvaluator_Interrupted";
    static constexpr const char* DebugError = "ZQCloudSpeechEvaluator_Error";
    static constexpr const char* DebugSend = "ZQCloudSpeechEvaluator_Send";
    static constexpr const char* DebugSucceed = "ZQCloudSpeechEvaluator_Succeed";
    static constexpr const char* DebugIgnore = "ZQCloudSpeechEvaluator_ignore";

    // A new evaluator in status 1; nothing starts. The reporters are the
    // process's speech reporters (may be gone first).
    static std::unique_ptr<ZQCloudSpeechEvaluator>
    evaluatorWithConfiguration(std::shared_ptr<ZQCloudSpeechConfiguration> configuration, Handler handler,
                               QPointer<ZQCloudSpeechReporterHolder> reporters);
    ZQCloudSpeechEvaluator(std::shared_ptr<ZQCloudSpeechConfiguration> configuration, Handler handler,
                           QPointer<ZQCloudSpeechReporterHolder> reporters);
    // Discards the process's current reporter, which still finishes the
    // recordings it has queued.
    ~ZQCloudSpeechEvaluator() override;

    // Refused (false) while recording or waiting for the result; otherwise a
    // new evaluation with these options begins. Without an application id it
    // fails at once with "1000".
    bool start(const ZQCloudSpeechOptions& options);
    // Only while recording, once: ends the recording; the result follows.
    void stop();
    // Unless already closed: status 5, capture and connection dropped, and the
    // debug event "Closed".
    void close();
    // Only while recording: status 4, capture and connection dropped, and the
    // debug event "Interrupted".
    void interrupted();
    // 16 kHz 16-bit mono PCM, taken only when the options' audio source is 1.
    void writeAudio(const QByteArray& pcm);

    // The microphone of later recordings (the system's by default).
    void setMicrophone(ZQCloudAudioSession::DeviceFactory microphone) {
        m_recording.setMicrophone(std::move(microphone));
    }
    // The current evaluation's recording file.
    QString currentFilePath() const;
    // The level of what is being recorded, 0 to 1, while recording; 0 otherwise.
    float volume() const;

    Status status() const { return m_status; }
    const std::optional<ZQCloudSpeechError>& error() const { return m_error; }
    const QVariantMap& results() const { return m_results; }
    const std::shared_ptr<ZQCloudSpeechConfiguration>& configuration() const { return m_configuration; }
    const ZQCloudSpeechOptions& options() const { return m_options; }
    bool isAudioInfoSended() const { return m_isAudioInfoSended; }
    bool isStopped() const { return m_isStopped; }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setVadHandler(VadHandler handler) { m_vadHandler = std::move(handler); }
    void setUploadHandler(UploadHandler handler) { m_uploadHandler = std::move(handler); }
    void setDebugHandler(DebugHandler handler) { m_debugHandler = std::move(handler); }
    void setMiddleHandler(MiddleHandler handler) { m_middleHandler = std::move(handler); }

private:
    class ClientEvents;
    friend class ClientEvents;

    void startSequence();
    void connectToServer();
    void startAudioSession();
    void handleChunk(const std::optional<QByteArray>& chunk, bool finished,
                     const std::optional<ZQAudioCaptureError>& error);
    void sendAudio(const std::optional<QByteArray>& data, bool isStop);
    void clientDidConnected();
    void clientDidDisconnected(const QString& message);
    void clientDidReceiveResult(const std::optional<QVariantMap>& result);
    void clientDidFailWithError(const ZQCloudSpeechError& error);
    void completedWithResults(const QVariantMap& reply);
    void handleData(const QVariantMap& data, bool hasAudioUrl);
    // Queues the recording's upload on the next main-queue turn; the
    // completion gets the address (null on failure).
    void uploadRecording(const QVariantMap& result, std::function<void(const QString& url)> then);
    void processTimeout();
    void failedWithCode(const QString& code, const QString& message);
    void failedWithError(ZQCloudSpeechError error);
    void reportError(const ZQCloudSpeechError& error);
    void dropClient();
    void stopMaxRecordTimer();
    void stopResultTimer();
    void setStatus(Status status);
    // The event with the current track id added.
    void sendDebugEvent(const QString& key, QVariantMap information = {});

    std::shared_ptr<ZQCloudSpeechConfiguration> m_configuration;
    QPointer<ZQCloudSpeechReporterHolder> m_reporters;
    ZQCloudSpeechOptions m_options;
    Status m_status = Idle;
    std::optional<ZQCloudSpeechError> m_error;
    QVariantMap m_results;
    bool m_isAudioInfoSended = false;
    bool m_isStopped = false;
    Handler m_handler;
    VadHandler m_vadHandler;
    UploadHandler m_uploadHandler;
    DebugHandler m_debugHandler;
    MiddleHandler m_middleHandler;
    ZQCloudSpeechRecording m_recording;
    std::unique_ptr<ZQCloudSpeechClient> m_client;
    std::shared_ptr<ClientEvents> m_clientEvents;
    std::unique_ptr<ZQCloudSpeechTimer> m_maxRecordTimer;
    std::unique_ptr<ZQCloudSpeechTimer> m_resultTimer;
};
