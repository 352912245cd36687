#pragma once

#include "ZQAudioCaptureDevice.h"
#include "ZQCAudioOutput.h"
#include "platform/threading/ZQTimerSource.h"
#include "speech/audio/ZQAudioCaptureError.h"
#include "speech/vad/ZQVadConfiguration.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ZQMP3Encoder;
class ZQVoiceActivityDetector;
class ZQWorkerThread;

// The audio capture of one evaluation: records the microphone (or takes audio
// handed in), writes the recording file, feeds the voice-activity detector,
// and keeps the audio pending until `handleBuffer`, from when it hands it over
// in chunks on the main thread, ending with the remainder and the finished
// flag. The recording path's extension chooses the form: "mp3" gives MP3
// chunks of 1536 bytes (the encoder writes the file), "wav" raw PCM chunks of
// 10240 bytes with a WAV file written by the output, anything else raw PCM in
// chunks of the output's buffer size and no file.
//
// Threads: the output's thread runs the append step and the detector; the
// pending thread ("ZQCloudAudioSession.pending") owns the pending audio, the
// encoder and the 1 ms drain timer; the handlers are called on the main thread.
class ZQCloudAudioSession : public QObject {
    Q_OBJECT

public:
    using BufferHandler = std::function<void(const std::optional<QByteArray>& chunk, bool finished,
                                             const std::optional<ZQAudioCaptureError>& error)>;
    using VadHandler = std::function<void(int state)>;
    using DeviceFactory = std::function<std::unique_ptr<ZQAudioCaptureDevice>()>;

    static constexpr qsizetype Mp3ChunkSize = 1536;
    static constexpr qsizetype WavChunkSize = 10240;

    // The microphone comes from the factory when the output is made.
    // The timers pace the drain of the recorded audio, on the session's own thread.
    explicit ZQCloudAudioSession(DeviceFactory microphone = defaultMicrophone(), QObject* parent = nullptr,
                                 ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQCloudAudioSession() override;

    static DeviceFactory defaultMicrophone();
    // "zqcloudspeech.wav" in the speech client's private temporary folder.
    static QString defaultRecordFilePath();

    // None when the recording runs (also when it already ran); otherwise the
    // output's error, and the capture is not recording.
    std::optional<ZQAudioCaptureError> start();
    // Ends the recording; the hand-over goes on until the finish.
    void stop();
    // Hands audio to a recipient output; nothing for a recorder.
    void writeData(const QByteArray& bytes);
    // Starts handing over the pending audio (once).
    void handleBuffer();
    // The output's level, 0 to 1, while recording; 0 otherwise.
    float peakPower() const;

    bool enableRecord() const { return m_enableRecord; }
    void setEnableRecord(bool enable) { m_enableRecord = enable; }
    bool isRecording() const { return m_recording; }
    bool canRestoreToPlayback() const { return m_canRestoreToPlayback; }
    void setCanRestoreToPlayback(bool restore) { m_canRestoreToPlayback = restore; }
    QString sessionCategory() const { return m_sessionCategory; }
    void setSessionCategory(const QString& category) { m_sessionCategory = category; }
    bool isBufferFinished() const { return m_isBufferFinished; }
    BufferHandler bufferHandler() const { return m_bufferHandler; }
    void setBufferHandler(BufferHandler handler) { m_bufferHandler = std::move(handler); }
    VadHandler vadHandler() const { return m_vadHandler; }
    void setVadHandler(VadHandler handler) { m_vadHandler = std::move(handler); }
    QString recordFilePath() const { return m_recordFilePath; }
    void setRecordFilePath(const QString& path);
    std::optional<ZQVadConfiguration> vadConfigureation() const { return m_vadConfiguration; }
    void setVadConfigureation(const std::optional<ZQVadConfiguration>& configuration) {
        m_vadConfiguration = configuration;
    }
    // Made on first use: a recorder when `enableRecord` is set, else a recipient.
    ZQCAudioOutput* audioOutput();

private:
    enum class Form { Mp3, Wav, Raw };
    static Form formOf(const QString& path);

    void append(const char* bytes, quint32 count);
    void appendPending(const QByteArray& bytes);
    void consume();
    void finishOnMain(const QByteArray& remainder);

    ZQTimerSource& m_timers;
    DeviceFactory m_microphone;
    bool m_enableRecord = true;
    std::atomic<bool> m_recording{false};
    bool m_canRestoreToPlayback = false;
    QString m_sessionCategory;
    bool m_isBufferFinished = false;
    BufferHandler m_bufferHandler;
    VadHandler m_vadHandler;
    QString m_recordFilePath;
    std::optional<ZQVadConfiguration> m_vadConfiguration;
    std::unique_ptr<ZQCAudioOutput> m_output;
    bool m_outputIsRecipient = false;
    std::unique_ptr<ZQVoiceActivityDetector> m_vad;

    // The pending thread's own.
    struct Pending {
        std::optional<QByteArray> data; // none once the finish is taken
        Form form = Form::Raw;
        QString path;
        qsizetype bufferSize = 0;
        std::unique_ptr<ZQMP3Encoder> encoder;
        // The output has stopped and handed over its last audio.
        bool inputEnded = false;
    };
    Pending m_pending;
    // Lives on the pending thread while the drain runs; its timer ends with it.
    QObject* m_drain = nullptr;
    std::unique_ptr<ZQWorkerThread> m_pendingQueue;
};
