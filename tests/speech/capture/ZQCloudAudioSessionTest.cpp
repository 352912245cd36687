/*
 * Runs whole capture sessions on spoken audio, either played by a file-backed input or handed in
 * by the test, and compares what comes out with what went in. Recorded audio is held back until
 * handleBuffer(), which starts a drain that passes chunks and a last remainder to the buffer
 * handler. The finish follows once stop() has been called too, and the two calls may come in
 * either order. Handlers run on the main thread and gather their results in m_delivery, so the
 * tests must wait with a running event loop before they read it.
 */
#include "speech/capture/ZQCloudAudioSession.h"
#include "SpeechAudioPeers.h"
#include "TestSupport.h"
#include "WavFileSource.h"
#include "speech/capture/ZQCAudioRecipient.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects what the handlers were given. Chunks stay separate from the remainder that comes with
// the finish, since their sizes follow different rules, and finishes is a count so that a repeated
// finish is noticed.
struct Delivery {
    std::vector<QByteArray> chunks;
    int finishes = 0;
    QByteArray remainder;
    std::vector<ZQAudioCaptureError> errors;
    std::vector<int> vadStates;

    // Puts the remainder after the chunks, which gives back the stream in the order it was
    // delivered.
    QByteArray joined() const {
        QByteArray all;
        for (const QByteArray& chunk : chunks)
            all += chunk;
        return all + remainder;
    }
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const std::optional<QByteArray> spoken =
            SpeechAudioPeers::spokenPcm(QStringLiteral("one two three four"), 0.6, 1.5);
        if (!spoken)
            GTEST_SKIP() << "espeak-ng and sox are needed";
        // Whole 0.5 s buffers and a short last piece that the input hands over at its stop.
        m_pcm = spoken->left((spoken->size() / 16000) * 16000 - 6400);
        // The size is a multiple of 16000 less 6400, so passing this check means at least 41600
        // bytes. That covers two full 16000-byte chunks, and the 28800 bytes that the test with
        // two recordings cuts out.
        ASSERT_GT(m_pcm.size(), 32000);
        m_inputWav = m_dir.filePath("input.wav");
        if (!SpeechAudioPeers::writeWav(m_pcm, m_inputWav))
            GTEST_SKIP() << "python3 is needed";
    }

    // The session gets a factory, not an input, so m_source is set when the session asks for its
    // input, during start() or audioOutput(). The session owns the input: m_source must not be
    // used after the session has gone or before the next one has made its own.
    std::unique_ptr<ZQCloudAudioSession> makeSession() {
        auto session = std::make_unique<ZQCloudAudioSession>([this] {
            auto source = std::make_unique<WavFileSource>(m_inputWav);
            m_source = source.get();
            return source;
        });
        // The error is looked at first, so a failed delivery never counts as a finish or a chunk.
        // A finish may come without a chunk, which leaves an empty remainder.
        session->setBufferHandler([this](const std::optional<QByteArray>& chunk, bool finished,
                                         const std::optional<ZQAudioCaptureError>& error) {
            // Delivery on the main thread is what lets m_delivery do without a lock.
            EXPECT_TRUE(QThread::currentThread() == qApp->thread());
            if (error)
                m_delivery.errors.push_back(*error);
            else if (finished) {
                ++m_delivery.finishes;
                m_delivery.remainder = chunk.value_or(QByteArray());
            } else if (chunk)
                m_delivery.chunks.push_back(*chunk);
        });
        session->setVadHandler([this](int state) { m_delivery.vadStates.push_back(state); });
        return session;
    }

    bool waitForFinish() {
        return TestSupport::waitFor([this] { return m_delivery.finishes > 0; });
    }

    QTemporaryDir m_dir;
    QByteArray m_pcm;
    QString m_inputWav;
    WavFileSource* m_source = nullptr;
    Delivery m_delivery;
};

} // namespace

TEST_F(CaptureTest, TheRecordingPathChoosesTheChunksAndTheFile) {
    struct Case {
        const char* extension;
        qsizetype chunkSize;
    };
    // The extension decides the size of the chunks and what is left on disk. For pcm the audio
    // ends 9600 bytes past a multiple of 16000, so the chunks of 16000 bytes are followed by a
    // remainder of 9600.
    for (const Case& c : {Case{"wav", 10240}, Case{"mp3", 1536}, Case{"pcm", 16000}}) {
        SCOPED_TRACE(c.extension);
        // The fixture outlives the three rounds, so results of the round before would otherwise be
        // counted again.
        m_delivery = {};
        const QString path = m_dir.filePath(QStringLiteral("recording.") + c.extension);
        auto session = makeSession();
        session->setRecordFilePath(path);
        ASSERT_EQ(session->start(), std::nullopt);
        EXPECT_TRUE(session->isRecording());
        session->handleBuffer();
        // Stopping before the input has played to its end would cut the recording short, and the
        // comparisons with m_pcm would fail.
        ASSERT_TRUE(TestSupport::waitFor([this] { return m_source && m_source->isDrained(); }));
        session->stop();
        ASSERT_TRUE(waitForFinish());
        // The drain has ended: what it handed over has all arrived.
        ASSERT_TRUE(TestSupport::waitForQueuedCalls());
        EXPECT_EQ(m_delivery.finishes, 1);
        EXPECT_TRUE(session->isBufferFinished());
        ASSERT_FALSE(m_delivery.chunks.empty());
        for (const QByteArray& chunk : m_delivery.chunks)
            EXPECT_EQ(chunk.size(), c.chunkSize);
        // The bound is strict: a full chunk at the end has to go out as a chunk, while an empty
        // remainder is allowed.
        EXPECT_LT(m_delivery.remainder.size(), c.chunkSize);

        if (c.extension == std::string("mp3")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The last frames, held by the encoder until the end, are in the file and the last chunk.
            EXPECT_EQ(m_delivery.joined(), file.readAll());
            const std::optional<QJsonObject> decoded = SpeechAudioPeers::decodeMp3(path);
            ASSERT_TRUE(decoded) << "ffmpeg is needed";
            EXPECT_EQ(decoded->value("sample_rate").toInt(), 16000);
            EXPECT_EQ(decoded->value("channels").toInt(), 1);
            const qint64 samples = qint64(decoded->value("samples").toDouble());
            // Encoding adds delay and padding, so the decoded audio may be longer than the input
            // but not shorter. An MP3 frame at 16 kHz holds 576 samples, which makes the allowance
            // four frames, or 2304 samples.
            EXPECT_GE(samples, m_pcm.size() / 2);
            EXPECT_LE(samples, m_pcm.size() / 2 + 4 * 576);
            continue;
        }
        // Unlike MP3, the wav and pcm cases deliver the recorded samples unchanged, and without a
        // WAV header in front.
        EXPECT_EQ(m_delivery.joined(), m_pcm);
        if (c.extension == std::string("wav")) {
            const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->value("framerate").toInt(), 16000);
            EXPECT_EQ(wav->value("channels").toInt(), 1);
            EXPECT_EQ(wav->value("sampwidth").toInt(), 2);
            EXPECT_EQ(QByteArray::fromBase64(wav->value("pcm").toString().toLatin1()), m_pcm);
        } else {
            // With a pcm path the audio goes to the handler and no file appears at that path.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

TEST_F(CaptureTest, NothingIsHandedOverBeforeHandleBuffer) {
    auto session = makeSession();
    session->setRecordFilePath(m_dir.filePath("recording.wav"));
    ASSERT_EQ(session->start(), std::nullopt);
    ASSERT_TRUE(TestSupport::waitFor([this] { return m_source && m_source->isDrained(); }));
    session->stop();
    EXPECT_FALSE(session->isRecording());
    // A span in which nothing may be handed over.
    TestSupport::watchSpan(50);
    EXPECT_TRUE(m_delivery.chunks.empty());
    EXPECT_EQ(m_delivery.finishes, 0);

    // The recording has already stopped, yet its audio is still there to be drained. The second
    // call must not lead to a second finish or to audio delivered twice.
    session->handleBuffer();
    session->handleBuffer();
    ASSERT_TRUE(waitForFinish());
    // The drain has ended: what it handed over has all arrived.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(m_delivery.finishes, 1);
    EXPECT_EQ(m_delivery.joined(), m_pcm);
}

TEST_F(CaptureTest, ASecondStartWhileRecordingChangesNothing) {
    auto session = makeSession();
    session->setRecordFilePath(m_dir.filePath("recording.pcm"));
    ASSERT_EQ(session->start(), std::nullopt);
    ASSERT_NE(m_source, nullptr);
    // The repeated start reports no error. It leaves the input open as it was, and the audio below
    // arrives once and whole.
    EXPECT_EQ(session->start(), std::nullopt);
    EXPECT_EQ(m_source->opens(), 1);
    session->handleBuffer();
    ASSERT_TRUE(TestSupport::waitFor([this] { return m_source->isDrained(); }));
    session->stop();
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(m_delivery.joined(), m_pcm);
    // The level does not linger at its last value after the stop.
    EXPECT_EQ(session->peakPower(), 0.0f);
}

TEST_F(CaptureTest, InputFailuresReachTheCaller) {
    const ZQAudioCaptureError broken = ZQAudioCaptureError::withCode(ZQAudioCaptureError::OpenFailed, "gone");
    {
        // An input that does not open: start fails with its error.
        auto session = makeSession();
        // Asking for the output makes the session create its input before start(), so m_source
        // exists and can be told to fail.
        session->audioOutput();
        m_source->failOpen(broken);
        EXPECT_EQ(session->start(), broken);
        EXPECT_FALSE(session->isRecording());
    }
    {
        // An input that does not start, twice.
        auto session = makeSession();
        session->audioOutput();
        m_source->failStart(broken);
        // One refusal by the input does not reach the caller, because start() tries again.
        EXPECT_EQ(session->start(), std::nullopt) << "the second attempt starts it";
        session->stop();
    }
    {
        // An input that breaks down while recording: an error without a chunk.
        auto session = makeSession();
        session->setRecordFilePath(m_dir.filePath("recording.pcm"));
        ASSERT_EQ(session->start(), std::nullopt);
        m_source->breakDown(broken);
        // The error arrives although handleBuffer() was never called, so a caller hears of a
        // breakdown even before it asks for audio.
        ASSERT_TRUE(TestSupport::waitFor([this] { return !m_delivery.errors.empty(); }));
        EXPECT_EQ(m_delivery.errors.front(), broken);
        EXPECT_EQ(m_delivery.finishes, 0);
        // A breakdown does not end the session by itself: no finish is sent, and it counts as
        // recording until it is stopped.
        EXPECT_TRUE(session->isRecording());
    }
}

TEST_F(CaptureTest, TheDetectorHearsTheRecordingAndEndsItOnce) {
    auto session = makeSession();
    session->setRecordFilePath(m_dir.filePath("recording.pcm"));
    // The test sets no other detector option, so the states below come from the default
    // configuration.
    session->setVadConfigureation(ZQVadConfiguration());
    ASSERT_EQ(session->start(), std::nullopt);
    ASSERT_TRUE(TestSupport::waitFor([this] { return m_source && m_source->isDrained(); }));
    // State 2 has to arrive while the session is still recording, so it comes from the audio and
    // not from the stop.
    ASSERT_TRUE(TestSupport::waitFor(
        [this] { return std::count(m_delivery.vadStates.begin(), m_delivery.vadStates.end(), 2) == 1; }));
    session->stop();
    // The input handed over its last audio before its stop returned: every
    // state it gave has arrived, and none may follow the end.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    const std::vector<int>& states = m_delivery.vadStates;
    // The order matters: 0 comes first, 1 has to occur on the way, and 2 closes the list.
    EXPECT_EQ(states.front(), 0);
    EXPECT_NE(std::find(states.begin(), states.end(), 1), states.end());
    EXPECT_EQ(states.back(), 2) << "negative states are not passed on";
}

TEST_F(CaptureTest, HandedInAudioBecomesChunksAndAWavFile) {
    auto session = makeSession();
    // With recording switched off, the session takes its audio from writeData(). Start and stop
    // still bound what it accepts.
    session->setEnableRecord(false);
    const QString path = m_dir.filePath("handed-in.wav");
    session->setRecordFilePath(path);
    session->writeData(m_pcm.left(3200)); // before the start: dropped
    ASSERT_EQ(session->start(), std::nullopt);
    EXPECT_EQ(session->audioOutput()->bufferSize(), 16000u);
    session->handleBuffer();
    // The length of m_pcm is a multiple of 3200, so the last piece is full too. A single odd-sized
    // write let through would shift the later samples by a byte and break the comparison.
    for (qsizetype at = 0; at < m_pcm.size(); at += 3200) {
        session->writeData(m_pcm.mid(at, 3200));
        session->writeData(QByteArray(3, '\x7f')); // not whole samples: dropped
    }
    session->stop();
    session->writeData(m_pcm.left(3200)); // after the stop: dropped
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(m_delivery.joined(), m_pcm);
    // The last chunk does not tell that the WAV is there, so its appearance is waited for
    // separately.
    ASSERT_TRUE(TestSupport::waitFor([&] { return QFile::exists(path); }));
    const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(QByteArray::fromBase64(wav->value("pcm").toString().toLatin1()), m_pcm);
    EXPECT_EQ(wav->value("framerate").toInt(), 16000);
}

// Two recordings of handed-in audio at once (an evaluation beside a
// detection): each gathers in a temporary file of its own, each WAV holds
// only its own audio, and the temporary files go once the WAVs are written.
TEST_F(CaptureTest, TwoHandedInRecordingsAtOnceKeepTheirOwnAudio) {
    // The two parts differ in length as well as content (16000 and 12800 bytes), so swapped or
    // mixed audio cannot pass.
    const QByteArray first = m_pcm.left(16000);
    const QByteArray second = m_pcm.mid(16000, 12800);
    struct Recording {
        std::unique_ptr<ZQCloudAudioSession> session;
        QString path;
        QString temporary;
    } recordings[2];
    for (int i = 0; i < 2; ++i) {
        // These sessions have no handlers and handleBuffer() is never called: the WAV is written
        // without anyone taking the chunks.
        recordings[i].session = std::make_unique<ZQCloudAudioSession>();
        recordings[i].session->setEnableRecord(false);
        recordings[i].path = m_dir.filePath(QStringLiteral("handed-in-%1.wav").arg(i));
        recordings[i].session->setRecordFilePath(recordings[i].path);
    }
    ASSERT_EQ(recordings[0].session->start(), std::nullopt);
    recordings[0].session->writeData(first.left(8000));
    // The second session starts when the first already holds 8000 bytes. If both used one
    // temporary file, this start or the interleaved writes below would damage the first recording.
    ASSERT_EQ(recordings[1].session->start(), std::nullopt);
    for (Recording& recording : recordings) {
        // The session hands out its output through a general type. The cast reaches the temporary
        // path and gives null if another kind of output was chosen.
        const auto* recipient = dynamic_cast<ZQCAudioRecipient*>(recording.session->audioOutput());
        ASSERT_TRUE(recipient);
        // The path is noted during the recording because the check at the end needs it after the
        // session has stopped.
        recording.temporary = recipient->temporaryPcmPath();
        EXPECT_FALSE(recording.temporary.isEmpty());
    }
    EXPECT_NE(recordings[0].temporary, recordings[1].temporary);
    recordings[1].session->writeData(second);
    recordings[0].session->writeData(first.mid(8000));
    recordings[0].session->stop();
    recordings[1].session->stop();
    const QByteArray expected[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TestSupport::waitFor([&] { return QFile::exists(recordings[i].path); }));
        const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(recordings[i].path);
        ASSERT_TRUE(wav);
        EXPECT_EQ(QByteArray::fromBase64(wav->value("pcm").toString().toLatin1()), expected[i]);
        // The temporary file may outlast the first sight of the WAV for a moment, so its removal
        // is waited for and not checked at once.
        EXPECT_TRUE(TestSupport::waitFor([&] { return !QFile::exists(recordings[i].temporary); }));
    }
}
