/*
 * Runs the recorder on a WAV file played as its input and checks the three things it yields:
 * buffers for the handler, a WAV file, and a sound level. A run goes through prepare(), start(), a
 * wait until the input is drained, and stop(), after which the last audio and the file's sizes are
 * in place. The handler appends to m_received under m_lock, as it may be called from another
 * thread than the test's.
 */
#include "speech/capture/ZQCRecorder.h"
#include "SpeechAudioPeers.h"
#include "TestSupport.h"
#include "WavFileSource.h"
#include "speech/audio/ZQMeterTable.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sign changes after 20 samples, so even a short stretch of audio reaches the full amplitude
// and the expected peak is the amplitude itself.
QByteArray square(int samples, qint16 amplitude) {
    QByteArray pcm(samples * 2, '\0');
    auto* data = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i)
        data[i] = (i / 20) % 2 ? amplitude : qint16(-amplitude);
    return pcm;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Builds a new recorder around the given audio, destroying an earlier one together with its
    // input. The returned pointer is not owned and is valid as long as m_recorder keeps that
    // input. Null means the input WAV could not be written, and the tests then skip.
    WavFileSource* useInput(const QByteArray& pcm) {
        const QString path = m_dir.filePath("input.wav");
        if (!SpeechAudioPeers::writeWav(pcm, path))
            return nullptr;
        auto source = std::make_unique<WavFileSource>(path);
        WavFileSource* raw = source.get();
        m_recorder = std::make_unique<ZQCRecorder>(std::move(source));
        m_recorder->setBufferHandler([this](const char* bytes, quint32 count) {
            QMutexLocker locker(&m_lock);
            m_received.append(bytes, count);
        });
        return raw;
    }
    QByteArray received() {
        QMutexLocker locker(&m_lock);
        return m_received;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ZQCRecorder> m_recorder;
    QMutex m_lock;
    QByteArray m_received;
};

} // namespace

TEST_F(RecorderTest, RecordsHalfSecondBuffersIntoTheHandlerAndTheWavFile) {
    // 20000 samples are 40000 bytes: two buffers of 16000 bytes and a short one of 8000, so the
    // test also covers a last buffer that is not full.
    const QByteArray pcm = square(20000, 3000);
    WavFileSource* source = useInput(pcm);
    if (!source)
        GTEST_SKIP() << "python3 is needed";
    const QString path = m_dir.filePath("recording.wav");
    m_recorder->setWriteFilePath(path);
    ASSERT_TRUE(m_recorder->prepare());
    EXPECT_EQ(m_recorder->bufferSize(), 16000u);
    EXPECT_EQ(source->bufferSize(), 16000u);
    m_recorder->start();
    EXPECT_EQ(m_recorder->error(), std::nullopt);
    EXPECT_TRUE(m_recorder->isStarted());
    EXPECT_TRUE(m_recorder->isRunning());
    ASSERT_TRUE(TestSupport::waitFor([&] { return source->isDrained(); }));
    EXPECT_EQ(SpeechAudioPeers::readWav(path)->value("nframes").toInt(), 0) << "sizes come at the stop";

    m_recorder->stop();
    EXPECT_FALSE(m_recorder->isRunning());
    EXPECT_EQ(received(), pcm);
    const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->value("nframes").toInt(), 20000);
    EXPECT_EQ(QByteArray::fromBase64(wav->value("pcm").toString().toLatin1()), pcm);

    // Started again, the recorder replaces the file.
    ASSERT_TRUE(m_recorder->prepare());
    // The second prepare() reuses the input that is already open.
    EXPECT_EQ(source->opens(), 1);
    m_recorder->start();
    ASSERT_TRUE(TestSupport::waitFor([&] { return source->isDrained(); }));
    m_recorder->stop();
    // Appending to the earlier recording would give 40000 frames.
    EXPECT_EQ(SpeechAudioPeers::readWav(path)->value("nframes").toInt(), 20000);
}

TEST_F(RecorderTest, TheLevelIsTheMeterOfTheInputsPeak) {
    const ZQMeterTable table;
    struct Case {
        qint16 amplitude;
        float value;
    };
    // Half of full scale is -6.02 dB: entry 30. Silence is below the floor.
    for (const Case& c : {Case{16384, table.entry(30)}, Case{0, 0.0f}}) {
        WavFileSource* source = useInput(square(16000, c.amplitude));
        if (!source)
            GTEST_SKIP() << "python3 is needed";
        ASSERT_TRUE(m_recorder->prepare());
        EXPECT_TRUE(source->isMeteringEnabled());
        m_recorder->start();
        // The level is read while the recorder still runs, once the input has played to its end.
        ASSERT_TRUE(TestSupport::waitFor([&] { return source->isDrained(); }));
        EXPECT_FLOAT_EQ(m_recorder->soundIntensity(), c.value) << c.amplitude;
        m_recorder->stop();
    }
}

TEST_F(RecorderTest, ARecorderThatCannotRecordSaysWhy) {
    ZQCRecorder zeroInterval(nullptr);
    zeroInterval.setBufferInterval(0);
    EXPECT_FALSE(zeroInterval.prepare());

    ZQCRecorder noInput(nullptr);
    std::optional<ZQAudioCaptureError> reported;
    noInput.setErrorHandler([&](const ZQAudioCaptureError& error) { reported = error; });
    // prepare() returns true even without an input. The failure is told through the error handler,
    // so a caller cannot go by the return value alone.
    EXPECT_TRUE(noInput.prepare());
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->code, ZQAudioCaptureError::NoInputDevice);
    noInput.start();
    // start() keeps the error that prepare() found, and the recorder stays stopped.
    EXPECT_EQ(noInput.error(), reported);
    EXPECT_FALSE(noInput.isStarted());
    EXPECT_EQ(noInput.soundIntensity(), 0.0f);
}
