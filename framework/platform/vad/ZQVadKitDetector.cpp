/*
 * Finds the end of speech in a PCM stream by cutting it into 10 ms frames and counting voiced and
 * silent frames in a row. The factory checks the parameters and configures WebRTC before a
 * detector exists, so a constructed one is ready for start. Then feed joins samples left from the
 * previous buffer with the new ones and passes each whole frame on to be classified, which moves
 * the state from 0 to 1 to 2. A stop sets the state to -1, and feed refuses audio until the next
 * start.
 */
#include "ZQVadKitDetector.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

namespace {

constexpr int FrameMs = 10;
constexpr int SilenceUnitMs = 20;

// Both the init and the start texts wrap their settings in a "vad" object. Text that is not JSON,
// a root that is no object and a missing "vad" all give none.
std::optional<QJsonObject> vadParameters(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue vad = document.object().value(QLatin1String("vad"));
    if (!vad.isObject())
        return std::nullopt;
    return vad.toObject();
}

// A whole number within the bounds, or none.
std::optional<int> wholeNumber(const QJsonValue& value, int minimum, int maximum) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 15.0 passes and 15.5 does not. The bounds are tested
    // before the conversion, which keeps the cast to int in range.
    if (number != std::floor(number) || number < minimum || number > maximum)
        return std::nullopt;
    return int(number);
}

// Each of these rates gives a whole number of samples in 10 ms: 80, 160, 320 or 480.
bool isProcessingRate(int rate) {
    return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000;
}

} // namespace

std::unique_ptr<ZQVadKitDetector> ZQVadKitDetector::create(const QByteArray& initText) {
    const std::optional<QJsonObject> parameters = vadParameters(initText);
    if (!parameters)
        return nullptr;
    const QJsonValue resource = parameters->value(QLatin1String("res"));
    if (!resource.isString())
        return nullptr;
    const std::optional<ZQVadTuning> tuning = ZQVadTuning::load(resource.toString());
    if (!tuning)
        return nullptr;

    int speechLowSeek = tuning->defaultSpeechLowSeek;
    // The tuning's default stands in only for an absent key. A key that is present with a bad
    // value fails the creation instead of falling back.
    if (parameters->contains(QLatin1String("speechLowSeek"))) {
        const std::optional<int> value =
            wholeNumber(parameters->value(QLatin1String("speechLowSeek")), 1, 1 << 20);
        if (!value)
            return nullptr;
        speechLowSeek = *value;
    }
    int sampleRate = 16000;
    if (parameters->contains(QLatin1String("sampleRate"))) {
        const std::optional<int> value =
            wholeNumber(parameters->value(QLatin1String("sampleRate")), 1, 1 << 20);
        if (!value || !isProcessingRate(*value))
            return nullptr;
        sampleRate = *value;
    }

    std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create());
    if (!processing)
        return nullptr;
    using Processing = webrtc::AudioProcessing;
    if (processing->Initialize(sampleRate, sampleRate, sampleRate, Processing::kMono, Processing::kMono,
                               Processing::kMono) != Processing::kNoError)
        return nullptr;
    webrtc::VoiceDetection* voice = processing->voice_detection();
    // The cast to the enum relies on the tuning loader, which refuses a likelihood above 3. The
    // level estimator is enabled here because feed reads its RMS for the sound intensity.
    if (voice->Enable(true) != Processing::kNoError ||
        voice->set_likelihood(webrtc::VoiceDetection::Likelihood(tuning->likelihood)) !=
            Processing::kNoError ||
        voice->set_frame_size_ms(FrameMs) != Processing::kNoError ||
        processing->level_estimator()->Enable(true) != Processing::kNoError)
        return nullptr;
    return std::unique_ptr<ZQVadKitDetector>(
        new ZQVadKitDetector(*tuning, speechLowSeek, sampleRate, std::move(processing)));
}

ZQVadKitDetector::ZQVadKitDetector(const ZQVadTuning& tuning, int speechLowSeek, int sampleRate,
                                   std::unique_ptr<webrtc::AudioProcessing> processing)
    : m_tuning(tuning)
    , m_speechLowSeek(speechLowSeek)
    , m_sampleRate(sampleRate)
    , m_processing(std::move(processing)) {}

ZQVadKitDetector::~ZQVadKitDetector() = default;

bool ZQVadKitDetector::start(const QByteArray& startText) {
    qint64 refDurationMs = 0;
    if (!startText.isEmpty()) {
        const std::optional<QJsonObject> parameters = vadParameters(startText);
        if (!parameters)
            return false;
        const QJsonValue duration = parameters->value(QLatin1String("refDuration"));
        if (!duration.isUndefined()) {
            if (!duration.isDouble() || !std::isfinite(duration.toDouble()) || duration.toDouble() > 1e6)
                return false;
            // Seconds become milliseconds, rounded up: 1.2345 gives 1235, while -2.5 gives 0. The
            // limit of 1e6 seconds above keeps the product far inside 64 bits.
            refDurationMs = qMax<qint64>(0, qint64(std::ceil(duration.toDouble() * 1000)));
        }
    }
    // Members change only after the parameters have been accepted, so a refused start leaves a
    // recording in progress as it was.
    m_refDurationMs = refDurationMs;
    m_elapsedMs = 0;
    m_voicedRun = 0;
    m_silentRun = 0;
    m_soundIntensity = 0;
    m_partial.clear();
    m_processing->Initialize();
    m_processing->level_estimator()->RMS(); // forget the level of an earlier recording
    m_state = 0;
    return true;
}

bool ZQVadKitDetector::feed(const char* bytes, qsizetype size) {
    if (m_state < 0 || !bytes || size <= 0 || size % 2 != 0)
        return false;
    const qsizetype frameSamples = m_sampleRate / 100;
    const qsizetype count = size / 2;
    std::vector<qint16> samples(size_t(count), 0);
    // Copied rather than cast, since the caller's bytes need not be aligned for 16-bit access.
    std::memcpy(samples.data(), bytes, size_t(size));

    bool processed = false;
    qsizetype at = 0;
    // At 16000 Hz a frame is 160 samples. With 100 held over and 500 arriving, 60 complete the
    // held frame, the loop below takes two more frames, and the last 120 wait for the next call.
    if (!m_partial.empty()) {
        const qsizetype needed = frameSamples - qsizetype(m_partial.size());
        const qsizetype taken = qMin(needed, count);
        m_partial.insert(m_partial.end(), samples.begin(), samples.begin() + taken);
        at = taken;
        // Still short of a frame: the samples are kept, and the sound intensity stays that of an
        // earlier buffer.
        if (qsizetype(m_partial.size()) < frameSamples)
            return true;
        if (!processFrame(m_partial.data()))
            return false;
        m_partial.clear();
        processed = true;
    }
    for (; at + frameSamples <= count; at += frameSamples) {
        if (!processFrame(samples.data() + at))
            return false;
        processed = true;
    }
    if (at < count)
        m_partial.insert(m_partial.end(), samples.begin() + at, samples.end());
    if (processed) {
        // The level over the frames of this buffer, in dB below full scale (0 to 127).
        const int rms = m_processing->level_estimator()->RMS();
        // Converts decibels to a linear percentage: an RMS of 0 gives 100, 20 gives 10 and 40
        // gives 1.
        m_soundIntensity = float(100.0 * std::pow(10.0, -rms / 20.0));
    }
    return true;
}

bool ZQVadKitDetector::processFrame(const qint16* samples) {
    // Once the end of speech is found, later frames are accepted but not classified, so further
    // voice cannot reopen the recording.
    if (m_state == 2)
        return true;
    webrtc::AudioFrame frame;
    frame.sample_rate_hz_ = m_sampleRate;
    frame.samples_per_channel_ = size_t(m_sampleRate / 100);
    frame.num_channels_ = 1;
    std::memcpy(frame.data_, samples, frame.samples_per_channel_ * sizeof(qint16));
    if (m_processing->ProcessStream(&frame) != webrtc::AudioProcessing::kNoError)
        return false;
    m_elapsedMs += FrameMs;
    if (m_processing->voice_detection()->stream_has_voice()) {
        ++m_voicedRun;
        m_silentRun = 0;
        // With an onset of 3, two voiced frames, a silent one and two more voiced ones still leave
        // the state at 0, because the silent frame clears the run.
        if (m_state == 0 && m_voicedRun >= m_tuning.onsetFrames)
            m_state = 1;
    } else {
        m_voicedRun = 0;
        if (m_state == 1) {
            ++m_silentRun;
            // A limit of 15 units is 300 ms, or 30 silent frames in a row. The silent run keeps
            // growing while the reference duration is not reached: with 5 seconds given and
            // silence since second 2, the state turns 2 at 5000 ms. A voiced frame in between
            // starts the count again.
            if (qint64(m_silentRun) * FrameMs >= qint64(m_speechLowSeek) * SilenceUnitMs &&
                m_elapsedMs >= m_refDurationMs)
                m_state = 2;
        }
    }
    return true;
}

void ZQVadKitDetector::stop() {
    // The unfinished frame is dropped, not classified. The last sound intensity stays readable
    // until the next start resets it.
    m_state = -1;
    m_partial.clear();
}
