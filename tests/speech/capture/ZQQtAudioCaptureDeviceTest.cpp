/*
 * Drives the audio capture code against real PulseAudio servers instead of a mock, so what Qt
 * Multimedia hands over is what the assertions see. One test pushes synthesized speech through a
 * named pipe, records it with a session and then reads the finished WAV file back. Another points
 * Qt at a socket that does not exist and expects the start to be refused. The last drives the
 * device directly and measures the time between its callbacks. The server is chosen through the
 * process-wide PULSE_SERVER variable, which has to be set before Qt is asked for its inputs.
 */
#include "ZQQtAudioCaptureDevice.h"
#include "PrivatePulseAudio.h"
#include "SpeechAudioPeers.h"
#include "TestSupport.h"
#include "speech/capture/ZQCloudAudioSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMediaDevices>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A PulseAudio server of the test's own whose default input is what is played
// into its null sink "speech", so the microphone hears a file.
class PulseMicrophone : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from here at once and the test body does not run, so
    // the body can rely on a listening server and on PULSE_SERVER being set.
    void SetUp() override {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("sox").isEmpty())
            GTEST_SKIP() << "pulseaudio and sox are needed";
        ASSERT_TRUE(m_dir.isValid());
        m_socket = m_dir.filePath("native");
        QFile config(m_dir.filePath("server.pa"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        m_fifo = m_dir.filePath("microphone.fifo");
        // Anonymous access lets the client connect without a cookie. The pipe source takes raw
        // samples with no header, so whatever is written to the pipe must already be 16-bit
        // little-endian mono at 16000 Hz.
        config.write(
            QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                           "load-module module-pipe-source source_name=microphone file=%2 format=s16le "
                           "rate=16000 channels=1\n"
                           "set-default-source microphone\n")
                .arg(m_socket, m_fifo)
                .toUtf8());
        config.close();
        // Home and runtime directories inside the temporary directory keep this server apart from
        // one the user may be running.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_dir.path());
        environment.insert("PULSE_RUNTIME_PATH", m_dir.filePath("runtime"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // With -n the default script is not loaded, so the modules come from server.pa alone.
        // Staying in the foreground keeps the server a direct child that TearDown can kill, and
        // the idle time of -1 stops it from quitting before a client connects.
        m_server.start("pulseaudio", {"-n", "-F", config.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no"});
        ASSERT_TRUE(m_server.waitForStarted());
        if (!TestSupport::waitFor([this] { return QFile::exists(m_socket); }, 10000))
            GTEST_SKIP() << "pulseaudio did not start: " << m_server.readAll().toStdString();
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
    }
    void TearDown() override {
        // The state check covers a SetUp that skipped before the server was started. Waiting after
        // the kill makes sure the process is gone before its directory is removed.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    // Declared first and therefore destroyed last, after the server process that keeps its socket
    // and pipe in here.
    QTemporaryDir m_dir;
    QString m_socket;
    QString m_fifo;
    QProcess m_server;
};

} // namespace

TEST_F(PulseMicrophone, TheCaptureRecordsWhatTheMicrophoneHears) {
    const std::optional<QByteArray> spoken = SpeechAudioPeers::spokenPcm("hello there my friend", 0.2, 0.2);
    const QString played = m_dir.filePath("played.wav");
    if (!spoken || !SpeechAudioPeers::writeWav(*spoken, played))
        GTEST_SKIP() << "espeak-ng, sox and python3 are needed";
    if (QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "Qt sees no input on the test's PulseAudio server";

    ZQCloudAudioSession session;
    std::vector<QByteArray> chunks;
    bool finished = false;
    session.setBufferHandler([&](const std::optional<QByteArray>& chunk, bool last,
                                 const std::optional<ZQAudioCaptureError>& error) {
        EXPECT_FALSE(error) << (error ? error->description.toStdString() : std::string());
        // The closing call is kept out of the list, so the size check further down covers only the
        // chunks delivered before it.
        if (chunk && !last)
            chunks.push_back(*chunk);
        finished = finished || last;
    });
    const QString path = m_dir.filePath("recording.wav");
    session.setRecordFilePath(path);
    const std::optional<ZQAudioCaptureError> error = session.start();
    ASSERT_FALSE(error) << error->description.toStdString();
    session.handleBuffer();

    // What the microphone hears, written into the source's pipe as the server reads it.
    QProcess player;
    // QProcess does the redirection without a shell. The raw output keeps the WAV file's sample
    // format, which is why that file has to match the pipe source.
    player.setStandardInputFile(played);
    player.setStandardOutputFile(m_fifo);
    player.start("sox", {"-t", "wav", "-", "-t", "raw", "-"});
    // The wait's condition doubles as a sampler: each poll keeps the highest peak so far, so the
    // silence after the speech cannot hide it.
    float loudest = 0;
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            loudest = qMax(loudest, session.peakPower());
            return player.state() == QProcess::NotRunning;
        },
        20000));
    // The server hands the pipe's audio on in its own time: go on listening for a while.
    QElapsedTimer listening;
    listening.start();
    // The result is ignored because this wait ends on elapsed time alone; its purpose is to keep
    // sampling the meter.
    TestSupport::waitFor([&] {
        loudest = qMax(loudest, session.peakPower());
        return listening.elapsed() > 1000;
    });
    session.stop();
    // The handler's last call may come after stop() has returned, so the chunks and the file are
    // examined only once it has been seen.
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished; }));
    EXPECT_GT(loudest, 0.3f) << "the meter heard the speech";
    ASSERT_FALSE(chunks.empty());
    // 10240 bytes are 5120 samples of 16 bits, or 0.32 s at 16000 Hz.
    for (const QByteArray& chunk : chunks)
        EXPECT_EQ(chunk.size(), 10240);

    const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->value("framerate").toInt(), 16000);
    EXPECT_EQ(wav->value("channels").toInt(), 1);
    // A mono frame is two bytes, so half the PCM size is the number of frames spoken. The
    // recording also covers the time around the speech and must not be shorter.
    EXPECT_GE(wav->value("nframes").toInt(), spoken->size() / 2);
    const QByteArray recorded = QByteArray::fromBase64(wav->value("pcm").toString().toLatin1());
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    // Widening to int before taking the absolute value matters for -32768, whose magnitude does
    // not fit in 16 bits.
    int peak = 0;
    for (qsizetype i = 0; i < recorded.size() / 2; ++i)
        peak = qMax(peak, std::abs(int(samples[i])));
    EXPECT_GT(peak, 3000) << "the speech is in the file";
}

TEST(ZQQtAudioCaptureDeviceTest, WithoutAnyInputTheCaptureDoesNotStart) {
    // With no server behind this path PulseAudio can offer no inputs. Should Qt still list one,
    // the premise does not hold and the test is skipped.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio input";
    ZQCloudAudioSession session;
    session.setRecordFilePath(QString());
    const std::optional<ZQAudioCaptureError> error = session.start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ZQAudioCaptureError::NoInputDevice);
    EXPECT_FALSE(session.isRecording());
}

// The microphone's audio reaches the recorder in pieces at most 150 ms apart,
// whatever size the recorder's buffers are: a private PulseAudio server's null
// sink plays a tone, and its monitor is the microphone.
TEST(ZQQtAudioCaptureDeviceTest, TheMicrophoneHandsOverAudioAtMost150MsApart) {
    // Qt lists no monitor among the inputs: the microphone is the sink's
    // monitor remapped as a source of its own.
    PrivatePulseAudio pulse({"module-null-sink sink_name=speech format=s16le rate=16000 channels=1",
                             "module-remap-source master=speech.monitor source_name=microphone"},
                            {"set-default-source microphone"});
    if (!pulse.problem().isEmpty())
        GTEST_SKIP() << pulse.problem().toStdString();
    if (QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "Qt sees no input on the test's PulseAudio server";
    QByteArray tone(16000 * 2 * 2, Qt::Uninitialized); // 2 s of 440 Hz at half scale
    auto* samples = reinterpret_cast<qint16*>(tone.data());
    for (int i = 0; i < tone.size() / 2; ++i)
        samples[i] = qint16(16384 * std::sin(2 * M_PI * 440 * i / 16000.0));

    // Guards arrivals and bytes, since the device's callback may run on a thread other than the
    // test's.
    QMutex mutex;
    QList<qint64> arrivals;
    qint64 bytes = 0;
    QElapsedTimer clock;
    ZQQtAudioCaptureDevice device;
    ZQAudioCaptureDevice::Callbacks callbacks;
    // An even count means no 16-bit sample is split between two pieces, and 16000 bytes is the
    // size of one recorder buffer.
    callbacks.buffer = [&](const char*, qsizetype count) {
        QMutexLocker locker(&mutex);
        arrivals << clock.elapsed();
        bytes += count;
        EXPECT_EQ(count % 2, 0);
        EXPECT_LE(count, 16000);
    };
    // The recorder's buffers: three of 0.5 s.
    ASSERT_EQ(device.open(ZQAudioFormatDescription::speech(), 16000, 3, callbacks), std::nullopt);
    device.setMeteringEnabled(true);
    // Started before the device because the callback reads the clock from the very first piece.
    clock.start();
    ASSERT_EQ(device.start(), std::nullopt);
    const std::unique_ptr<QProcess> player = pulse.play("speech");
    player->write(tone);
    // Closing the channel gives the player its end of input, without which it would not exit and
    // the wait below would time out.
    player->closeWriteChannel();
    float loudest = -160;
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            if (!device.levels().isEmpty())
                loudest = qMax(loudest, device.levels().first().peakPower);
            return player->state() == QProcess::NotRunning;
        },
        15000));
    device.stop();
    // A tone at half scale peaks at about -6 dB, so the threshold leaves some 6 dB to spare.
    EXPECT_GT(loudest, -12.0f) << "the microphone heard the tone";

    QMutexLocker locker(&mutex);
    ASSERT_GE(arrivals.size(), 10);
    // Half the tone is enough, which leaves room for audio lost while the streams start and stop.
    EXPECT_GE(bytes, tone.size() / 2);
    // Only gaps between neighbouring pieces count, not the delay before the first. A device that
    // waited for full 16000-byte buffers would show gaps near 500 ms and break the 150 ms limit.
    qint64 longest = 0;
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        longest = qMax(longest, arrivals[i] - arrivals[i - 1]);
    QStringList times;
    for (const qint64 at : std::as_const(arrivals))
        times << QString::number(at);
    RecordProperty("longestGapMs", int(longest));
    RecordProperty("pieces", int(arrivals.size()));
    EXPECT_LE(longest, 150) << "pieces at (ms): " << times.join(' ').toStdString();
}
