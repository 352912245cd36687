#pragma once

#include "ZQRtcLocalTypes.h"

#include <QObject>
#include <QString>
#include <QVector>

class ZQRtcAudioDecoder;

// One sound file decoded to the engine's audio format (48 kHz mono) and
// played out by the engine's audio clock: each read takes the next samples
// and moves the position on. A file is a local path, a Qt resource path
// (":/...") or a URL. Decoding runs in the background in the media module;
// until it is done a read gives silence and the position stays where it was
// set. Without the module the clip fails at start.
class ZQRtcAudioClip : public QObject {
    Q_OBJECT
public:
    static constexpr int SampleRate = ZQRtc::AudioSampleRate;

    // Plays the whole file `plays` times; a negative count plays it forever.
    ZQRtcAudioClip(const QString& file, int plays, QObject* parent = nullptr);
    ~ZQRtcAudioClip() override;

    // Starts decoding; ready() or failed() follows, possibly before this returns.
    void start();

    bool isReady() const { return m_ready; }
    bool isFinished() const { return m_finished; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    // Milliseconds into the file.
    qint64 positionMs() const;
    void setPositionMs(qint64 positionMs);
    qint64 durationMs() const;

    // The next `count` samples, scaled by gain; silence where the clip is
    // paused, not ready or finished.
    QVector<qint16> read(int count, double gain = 1.0);

signals:
    void ready();
    void failed(const QString& reason);

private:
    ZQRtcAudioDecoder* m_decoder = nullptr;
    QVector<qint16> m_samples;
    qint64 m_position = 0; // samples
    int m_playsLeft;
    bool m_ready = false;
    bool m_finished = false;
    bool m_paused = false;
};
