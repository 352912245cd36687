#pragma once

#include "platform/rtc/local/ZQRtcLocalDevices.h"

#include <QVector>
#include <deque>

typedef struct _GstElement GstElement;

// The engine's voice processing on GStreamer's webrtcdsp: what the speaker
// plays goes through a webrtcechoprobe, the microphone's frames through the
// webrtcdsp that reads that probe. Both are timed by the engine's audio
// clock, one frame each per tick, so that the canceller sees the speaker's
// sound no later than its echo; the remaining delay of the sound card is
// found by the canceller itself.
class ZQGstAudioProcessor : public ZQRtcAudioProcessor {
    Q_OBJECT
public:
    // Null when GStreamer or its webrtcdsp is missing.
    static ZQGstAudioProcessor* open(const Settings& settings, QObject* parent);
    ~ZQGstAudioProcessor() override;

    void played(const QVector<qint16>& samples) override;
    QVector<qint16> process(const QVector<qint16>& recorded) override;

private:
    explicit ZQGstAudioProcessor(QObject* parent);
    void push(GstElement* source, const QVector<qint16>& samples, qint64 pts);
    void collect(int waitMs);

    GstElement* m_pipeline = nullptr;
    GstElement* m_far = nullptr;
    GstElement* m_near = nullptr;
    GstElement* m_out = nullptr;
    qint64 m_farPts = 0;
    qint64 m_nearPts = 0;
    std::deque<qint16> m_processed;
};
