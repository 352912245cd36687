#pragma once

#include "platform/rtc/local/ZQRtcLocalDevices.h"

#include <QMutex>
#include <QString>
#include <QVector>
#include <deque>

typedef struct _GstElement GstElement;

// The engine's speaker and microphone on GStreamer and PulseAudio, so that
// the voice can go through webrtcdsp: what the speaker plays passes a
// webrtcechoprobe, and the microphone's webrtcdsp takes its echo out. Both
// pipelines run on the system clock from one base time, which lets the
// canceller line up what was played with what is recorded by their times.
// Each opens only when PulseAudio takes the device; the caller then falls
// back to another way.

class ZQGstSpeakerSink : public ZQRtcSpeakerSink {
    Q_OBJECT
public:
    static ZQGstSpeakerSink* open(const QString& id, QObject* parent);
    ~ZQGstSpeakerSink() override;

    bool isOpen() const override { return m_source != nullptr; }
    void write(const QVector<qint16>& samples) override;
    QString echoProbe() const override { return m_probe; }

private:
    using ZQRtcSpeakerSink::ZQRtcSpeakerSink;

    GstElement* m_pipeline = nullptr;
    GstElement* m_source = nullptr;
    QString m_probe;
    quint64 m_next = quint64(-1); // the time the next frame plays, on the shared clock
};

class ZQGstMicrophoneSource : public ZQRtcMicrophoneSource {
    Q_OBJECT
public:
    // The echo of the speaker's probe, when one is named, is cancelled.
    static ZQGstMicrophoneSource* open(const QString& id, const ZQRtcVoiceProcessing& processing,
                                       const QString& echoProbe, QObject* parent);
    ~ZQGstMicrophoneSource() override;

    bool isOpen() const override { return m_pipeline != nullptr; }
    QVector<qint16> read(int count) override;

    // From GStreamer's streaming thread.
    void recorded(const qint16* samples, qsizetype count);

private:
    using ZQRtcMicrophoneSource::ZQRtcMicrophoneSource;

    GstElement* m_pipeline = nullptr;
    QMutex m_mutex;
    std::deque<qint16> m_samples;
};
