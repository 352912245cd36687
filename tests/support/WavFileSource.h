#pragma once

#include "platform/threading/ZQWorkerThread.h"
#include "speech/capture/ZQAudioCaptureDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <memory>

// An audio input that plays the PCM of a WAV file instead of a microphone: on
// a thread of its own it hands over full buffers as fast as the recorder takes
// them (or, in real time, each once it would have been spoken), meters each
// one, and hands over the short last piece at `stop`, as the microphone does
// with an unfinished buffer.
class WavFileSource : public ZQAudioCaptureDevice {
public:
    // The data chunk of the file; an input without audio when it has none.
    explicit WavFileSource(const QString& wavPath);
    ~WavFileSource() override;

    std::optional<ZQAudioCaptureError> open(const ZQAudioFormatDescription& format, quint32 bufferSize,
                                            quint64 bufferCount, Callbacks callbacks) override;
    std::optional<ZQAudioCaptureError> start() override;
    std::optional<ZQAudioCaptureError> stop() override;
    bool isRunning() const override { return m_running; }
    bool isMeteringEnabled() const override { return m_metering; }
    void setMeteringEnabled(bool enabled) override { m_metering = enabled; }
    QList<Level> levels() const override;

    // Hands each buffer over once its last sample's time has come, counted
    // from the start; set before the start.
    void setRealTime(bool realTime) { m_realTime = realTime; }
    // Every full buffer of the file has been handed over.
    bool isDrained() const { return m_drained; }
    quint32 bufferSize() const { return m_bufferSize; }
    int opens() const { return m_opens; }
    // The next open or start fails with this error.
    void failOpen(const ZQAudioCaptureError& error) { m_openError = error; }
    void failStart(const ZQAudioCaptureError& error) { m_startError = error; }
    // The input breaks down while running, as a device that goes away.
    void breakDown(const ZQAudioCaptureError& error);

private:
    void deliverNext();
    void deliver(qsizetype count);

    // The bytes spoken by now, in real time.
    qsizetype spokenBytes() const;

    QByteArray m_pcm;
    bool m_realTime = false;
    QElapsedTimer m_clock;
    QObject* m_pacer = nullptr; // on the thread, for the real-time waits
    qsizetype m_at = 0;
    quint32 m_bufferSize = 0;
    Callbacks m_callbacks;
    std::optional<ZQAudioCaptureError> m_openError;
    std::optional<ZQAudioCaptureError> m_startError;
    std::atomic<int> m_opens{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_drained{false};
    std::atomic<bool> m_metering{false};
    mutable QMutex m_levelLock;
    QList<Level> m_levels;
    std::unique_ptr<ZQWorkerThread> m_thread;
};
