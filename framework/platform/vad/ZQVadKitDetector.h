#pragma once

#include "ZQVadTuning.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

// One detector of the end of speech in a recording of 16-bit mono PCM. Each
// 10 ms frame is classified as voice or not by WebRTC's voice detection; the
// state follows the frames:
//   -1 not started;
//    0 started, no speech yet (fewer voiced frames in a row than the onset);
//    1 speech heard, going on (a pause shorter than the silence limit keeps it);
//    2 a silence of the limit after speech, reached no earlier than the
//      reference duration into the recording; it stays until the next start.
// The silence limit is "speechLowSeek" units of 20 ms. Not thread-safe: its
// owner serialises the calls.
class ZQVadKitDetector {
public:
    // From the init parameters {"vad": {"res": path of the tuning file,
    // "speechLowSeek": 20 ms units, "sampleRate": Hz}}; none when the text, the
    // tuning file or the rate is not usable.
    static std::unique_ptr<ZQVadKitDetector> create(const QByteArray& initText);
    ~ZQVadKitDetector();

    // Begins a recording; the start parameters {"vad": {"refDuration": seconds}}
    // are optional. False for start parameters that are not usable.
    bool start(const QByteArray& startText);
    // Takes whole samples only: false for no bytes or an odd byte count, and
    // for a detector that is not started.
    bool feed(const char* bytes, qsizetype size);
    int state() const { return m_state; }
    // The level of the last buffer that held a whole frame: its RMS as a
    // percentage of digital full scale.
    float soundIntensity() const { return m_soundIntensity; }
    void stop();

    int speechLowSeek() const { return m_speechLowSeek; }
    int sampleRate() const { return m_sampleRate; }

private:
    ZQVadKitDetector(const ZQVadTuning& tuning, int speechLowSeek, int sampleRate,
                     std::unique_ptr<webrtc::AudioProcessing> processing);
    bool processFrame(const qint16* samples);

    ZQVadTuning m_tuning;
    int m_speechLowSeek;
    int m_sampleRate;
    std::unique_ptr<webrtc::AudioProcessing> m_processing;

    int m_state = -1;
    qint64 m_refDurationMs = 0;
    qint64 m_elapsedMs = 0;
    int m_voicedRun = 0;
    int m_silentRun = 0;
    float m_soundIntensity = 0;
    // Samples of a frame begun by an earlier buffer.
    std::vector<qint16> m_partial;
};
