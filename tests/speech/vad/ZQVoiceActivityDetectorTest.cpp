/*
 * Checks the texts that the configuration produces and the states that the detector returns while
 * it is fed sound in buffers of 50 ms. The spoken tests share a fixture that synthesises a
 * sentence with silence around it and measures where the speech really ends; time limits are
 * worked out from that point. In a full run the state is 0 before speech, 1 or 0 during it, 2 once
 * at its end, and -1 after that. The fixture skips its tests where the speech tools are not
 * available.
 */
#include "speech/vad/ZQVoiceActivityDetector.h"
#include "SpeechAudioPeers.h"
#include "speech/vad/ZQVadConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An absent text, a text that is no JSON and one without "vad" all give an empty object, so
// callers can look up fields without checking first.
QJsonObject vadObject(const std::optional<QString>& text) {
    return text ? QJsonDocument::fromJson(text->toUtf8()).object().value("vad").toObject() : QJsonObject();
}

// 16 kHz mono: 1600 bytes are 50 ms.
constexpr qsizetype BufferBytes = 1600;
// 1600 bytes are 800 samples of two bytes, and 800 / 16000 is 0.05. It has to change together with
// BufferBytes.
constexpr double BufferSeconds = 0.05;

struct States {
    std::vector<int> states;
    // Gives -1 for a state that never came. A check for an index above 0 therefore rules out both
    // a missing state and one in the very first buffer.
    int indexOf(int state) const {
        const auto it = std::find(states.begin(), states.end(), state);
        return it == states.end() ? -1 : int(it - states.begin());
    }
    int count(int state) const { return int(std::count(states.begin(), states.end(), state)); }
};

// A remainder shorter than a buffer is dropped: 4000 bytes make two calls and leave 800 unused.
// Feeding goes on after the end of speech, so the states of a stopped detector are recorded too.
States feed(ZQVoiceActivityDetector& detector, const QByteArray& pcm) {
    States run;
    for (qsizetype at = 0; at + BufferBytes <= pcm.size(); at += BufferBytes)
        run.states.push_back(detector.process(pcm.constData() + at, BufferBytes));
    return run;
}

class SpokenAudio : public ::testing::Test {
protected:
    // Seconds of silence before and after the sentence. The tests rely on After being longer than
    // 0.3 s and shorter than 3 s.
    static constexpr double Before = 0.5;
    static constexpr double After = 2.0;
    void SetUp() override {
        const std::optional<QByteArray> pcm = SpeechAudioPeers::spokenPcm(
            QStringLiteral("the quick brown fox jumps over the lazy dog"), Before, After);
        if (!pcm)
            GTEST_SKIP() << "espeak-ng and sox are needed";
        m_pcm = *pcm;
        // espeak-ng ends its file with a quiet tail of its own: the speech ends
        // at the last clearly audible sample.
        const auto* samples = reinterpret_cast<const qint16*>(m_pcm.constData());
        qsizetype last = m_pcm.size() / 2 - 1;
        // The scan runs backwards over samples, not bytes. The bound at 0 stops it on a recording
        // that is quiet throughout.
        while (last > 0 && std::abs(samples[last]) < 300)
            --last;
        // Sample index to seconds: index 40000 would be 2.5 s.
        m_speechEnd = double(last) / 16000;
    }
    QByteArray m_pcm;
    double m_speechEnd = 0;
};

} // namespace

TEST(ZQVadConfigurationTest, InitTextCarriesTheSensitivityAsTwentyMillisecondUnits) {
    struct Case {
        float sensivity;
        std::optional<int> speechLowSeek;
    };
    // 0.3 s / 0.02 s is 15 units and 3 s is 150. Zero and negative values leave the field out
    // instead of sending 0.
    for (const Case& c :
         {Case{0.3f, 15}, Case{3.0f, 150}, Case{0.0f, std::nullopt}, Case{-1.0f, std::nullopt}}) {
        ZQVadConfiguration configuration;
        configuration.setSensivity(c.sensivity);
        const QJsonObject vad = vadObject(configuration.jsonStringForInit());
        EXPECT_EQ(vad.value("res").toString(), ZQVadConfiguration::defaultBinPath()) << c.sensivity;
        EXPECT_FALSE(vad.contains("sampleRate"));
        if (c.speechLowSeek)
            EXPECT_EQ(vad.value("speechLowSeek").toDouble(), *c.speechLowSeek) << c.sensivity;
        else
            EXPECT_FALSE(vad.contains("speechLowSeek")) << c.sensivity;
    }
    ZQVadConfiguration withRate;
    withRate.setSampleRate(16000);
    EXPECT_EQ(vadObject(withRate.jsonStringForInit()).value("sampleRate").toInt(), 16000);
}

TEST(ZQVadConfigurationTest, StartTextOnlyForAPositiveDuration) {
    ZQVadConfiguration configuration;
    EXPECT_FALSE(configuration.jsonStringForStart());
    configuration.setRefDuration(-2);
    EXPECT_FALSE(configuration.jsonStringForStart());
    // 2.5 is exact as a float, so it can be compared as a double without a rounding error.
    configuration.setRefDuration(2.5f);
    EXPECT_DOUBLE_EQ(vadObject(configuration.jsonStringForStart()).value("refDuration").toDouble(), 2.5);
}

TEST(ZQVadConfigurationTest, InfoThatIsNotJsonGivesNoText) {
    EXPECT_FALSE(ZQVadConfiguration::jsonStringForInfo(std::nullopt));
    // JSON has no way to write infinity, and a QSize has no JSON form either. Both must give no
    // text at all rather than one with a null in it.
    EXPECT_FALSE(ZQVadConfiguration::jsonStringForInfo(QVariantMap{{"refDuration", double(INFINITY)}}));
    EXPECT_FALSE(ZQVadConfiguration::jsonStringForInfo(QVariantMap{{"x", QVariant::fromValue(QSize(1, 2))}}));
}

TEST_F(SpokenAudio, SpeechThenSilenceGivesZeroOneTwoOnceThenMinusOne) {
    ZQVoiceActivityDetector detector{ZQVadConfiguration()};
    detector.start();
    ASSERT_TRUE(detector.isStarted());
    const States run = feed(detector, m_pcm);

    const int speech = run.indexOf(1);
    const int end = run.indexOf(2);
    ASSERT_GT(speech, 0);
    ASSERT_GT(end, speech);
    for (int i = 0; i < speech; ++i)
        EXPECT_EQ(run.states[size_t(i)], 0) << i;
    // A pause between words may bring the state back to 0, so only 2 and -1 are ruled out before
    // the end.
    for (int i = speech; i < end; ++i)
        EXPECT_TRUE(run.states[size_t(i)] == 1 || run.states[size_t(i)] == 0) << i;
    EXPECT_EQ(run.count(2), 1);
    for (size_t i = size_t(end) + 1; i < run.states.size(); ++i)
        EXPECT_EQ(run.states[i], -1) << i;
    // The detector stops itself when it reports the end; the test never calls for a stop.
    EXPECT_FALSE(detector.isStarted());

    // Speech is heard in the spoken part; its end only after 15 units of 20 ms
    // of the silence that follows.
    EXPECT_GE(speech * BufferSeconds, Before - BufferSeconds);
    EXPECT_LT(speech * BufferSeconds, Before + 0.5);
    // The state is returned after the whole buffer was heard, so its time is that of the buffer's
    // end, hence the + 1.
    EXPECT_GE((end + 1) * BufferSeconds, m_speechEnd + 0.3 - BufferSeconds);
    EXPECT_LT(end * BufferSeconds, m_speechEnd + 1.0);

    // A stopped detector starts again for the next recording.
    detector.start();
    // A single 2 in the second run shows that start() leaves nothing over from the first
    // recording.
    EXPECT_EQ(feed(detector, m_pcm).count(2), 1);
}

TEST_F(SpokenAudio, SensitivityAndReferenceDurationSetWhenSilenceEndsSpeech) {
    const double speechEnd = m_speechEnd;
    struct Case {
        float sensivity;
        float refDuration;
        std::optional<double> earliest; // none: the silence is too short to end the speech
    };
    // With 0.3 s of silence alone, the end comes 0.3 s after the speech. A reference duration
    // reaching 1.2 s past the speech holds it back until then, so the later of the two decides.
    // The third case asks for 3 s of silence where only about 2 s follow, so no end is reported.
    for (const Case& c : {Case{0.3f, 0, speechEnd + 0.3}, Case{0.3f, float(speechEnd + 1.2), speechEnd + 1.2},
                          Case{3.0f, 0, std::nullopt}}) {
        ZQVadConfiguration configuration;
        configuration.setSensivity(c.sensivity);
        configuration.setRefDuration(c.refDuration);
        ZQVoiceActivityDetector detector(configuration);
        detector.start();
        const States run = feed(detector, m_pcm);
        const int end = run.indexOf(2);
        if (!c.earliest) {
            EXPECT_EQ(end, -1) << c.sensivity;
            // Speech was still detected, so the missing end is due to the short silence and not to
            // a detector that heard nothing.
            EXPECT_GE(run.indexOf(1), 0);
            continue;
        }
        ASSERT_GE(end, 0) << c.sensivity << " " << c.refDuration;
        EXPECT_GE((end + 1) * BufferSeconds, *c.earliest - BufferSeconds) << c.refDuration;
        EXPECT_LT(end * BufferSeconds, *c.earliest + 0.7) << c.refDuration;
    }
}

TEST(ZQVoiceActivityDetectorTest, WithoutItsTuningFileTheDetectorIsInert) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.bin"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a tuning file");
    broken.close();
    // A missing file, a file with the wrong content and an empty path all end alike: start()
    // returns but does not start the detector.
    for (const QString& path : {dir.filePath("missing.bin"), broken.fileName(), QString()}) {
        ZQVadConfiguration configuration;
        configuration.setBinPath(path);
        ZQVoiceActivityDetector detector(configuration);
        detector.start();
        EXPECT_FALSE(detector.isStarted()) << path.toStdString();
        // Every sample is 0x7F7F, or 32639, close to full scale, so the -1 below cannot be put
        // down to a quiet input.
        const QByteArray loud(3200, char(0x7f));
        EXPECT_EQ(detector.process(loud.constData(), loud.size()), -1);
    }
}

TEST(ZQVoiceActivityDetectorTest, BuffersThatAreNotWholeSamplesAreRefused) {
    ZQVoiceActivityDetector detector{ZQVadConfiguration()};
    EXPECT_EQ(detector.process(QByteArray(320, '\0').constData(), 320), -1) << "not started";
    detector.start();
    // One byte more than the longest valid length used here, so the odd length is still read from
    // memory that exists.
    const QByteArray silence(321, '\0');
    EXPECT_EQ(detector.process(silence.constData(), 321), -1);
    EXPECT_EQ(detector.process(silence.constData(), 0), -1);
    EXPECT_EQ(detector.process(nullptr, 320), -1);
    // The refused buffers have not stopped the detector: the next valid one is processed and
    // counts as silence.
    EXPECT_EQ(detector.process(silence.constData(), 320), 0);
}

TEST(ZQVoiceActivityDetectorTest, SoundIntensityIsTheKitLevelInHundreds) {
    struct Case {
        qint16 amplitude;
        int intensity;
    };
    // A full-scale square wave is 100 % of full scale; one at half scale about 50 %.
    for (const Case& c : {Case{-32768, 1}, Case{16384, 0}}) {
        ZQVoiceActivityDetector detector{ZQVadConfiguration()};
        detector.setEnableSoundIntensity(true);
        detector.start();
        QByteArray square(3200, '\0');
        auto* samples = reinterpret_cast<qint16*>(square.data());
        // The sign changes every 8 samples, which makes a square wave of 1000 Hz at 16 kHz. For
        // -32768 the other half uses 32767, because +32768 does not fit into 16 bits.
        for (int i = 0; i < 1600; ++i)
            samples[i] = (i / 8) % 2 ? c.amplitude : qint16(c.amplitude == -32768 ? 32767 : -c.amplitude);
        detector.process(square.constData(), square.size());
        EXPECT_EQ(detector.soundIntensity(), c.intensity) << c.amplitude;
    }
}
