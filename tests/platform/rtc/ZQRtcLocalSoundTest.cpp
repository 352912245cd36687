// Sound through the in-process channel, on a PulseAudio server of the test's
// own: each engine's microphone is a tone source and its speaker a null sink
// whose monitor the test records, so what is checked is what a speaker got.
#include "PrivatePulseAudio.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"

#include <QAudioDevice>
#include <QDataStream>
#include <QFile>
#include <QMediaDevices>
#include <QMutex>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using ToneAnalysis::amplitude;
using ToneAnalysis::heard;

// The last volume report's levels by user.
class Levels : public ZQRtcLocalEngine::Observer {
public:
    void onAudioVolumes(const QList<ZQRtc::Speaker>& speakers, int) override {
        QMutexLocker locker(&m_mutex);
        m_last.clear();
        for (const ZQRtc::Speaker& s : speakers)
            m_last.insert(s.uid, s.volume);
    }
    int of(quint64 uid) const {
        QMutexLocker locker(&m_mutex);
        return m_last.value(uid, -1);
    }

private:
    mutable QMutex m_mutex;
    QHash<quint64, int> m_last;
};

struct RtcLocalSoundParty {
    explicit RtcLocalSoundParty(std::shared_ptr<ZQRtcLocalHub> hub)
        : engine(std::move(hub)) {
        engine.setObserver(&levels);
        engine.enableVolumeIndication(100, 1);
    }
    ~RtcLocalSoundParty() { engine.setObserver(nullptr); }
    Levels levels;
    ZQRtcLocalEngine engine;
};

// A 48 kHz mono WAV file of a sine.
bool writeTone(const QString& path, double frequency, double seconds) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 samples = quint32(48000 * seconds);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(48000) << quint32(96000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(12000 * std::sin(2 * M_PI * frequency * i / 48000.0));
    return true;
}

class InProcessSound : public ::testing::Test {
protected:
    void SetUp() override {
        m_pulse = std::make_unique<PrivatePulseAudio>(QStringList{
            // Microphones that hear a steady tone each, the way a sound card's
            // input delivers: in short pieces at the pace of its clock.
            "module-null-sink sink_name=voice440 rate=48000 channels=1",
            "module-sine sink=voice440 frequency=440",
            "module-remap-source source_name=tone440 master=voice440.monitor channels=1",
            "module-null-sink sink_name=voice660 rate=48000 channels=1",
            "module-sine sink=voice660 frequency=660",
            "module-remap-source source_name=tone660 master=voice660.monitor channels=1",
            "module-null-sink sink_name=speakerA rate=48000 channels=1",
            "module-null-sink sink_name=speakerB rate=48000 channels=1",
            // A room whose microphone hears its own speaker and a voice of 440 Hz.
            "module-null-sink sink_name=room rate=48000 channels=1",
            "module-sine sink=room frequency=440",
            "module-remap-source source_name=roomMicrophone master=room.monitor channels=1",
        });
        if (!m_pulse->problem().isEmpty())
            GTEST_SKIP() << m_pulse->problem().toStdString();
        const auto has = [](const QList<QAudioDevice>& devices, const QByteArray& id) {
            return std::any_of(devices.cbegin(), devices.cend(),
                               [&](const QAudioDevice& d) { return d.id() == id; });
        };
        if (!has(QMediaDevices::audioInputs(), "tone440") || !has(QMediaDevices::audioOutputs(), "speakerA"))
            GTEST_SKIP() << "Qt sees not the test's PulseAudio devices";
    }

    std::unique_ptr<PrivatePulseAudio> m_pulse;
    const std::shared_ptr<ZQRtcLocalHub> hub = std::make_shared<ZQRtcLocalHub>();
};

TEST_F(InProcessSound, EachSpeakerPlaysTheOthersMicrophoneWithMutesVolumeAndMixing) {
    const QString channel = "sound-" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    RtcLocalSoundParty a(hub);
    RtcLocalSoundParty b(hub);
    ASSERT_EQ(a.engine.setDevice(ZQRtc::DeviceKind::Microphone, "tone440"), ZQRtc::Ok);
    ASSERT_EQ(a.engine.setDevice(ZQRtc::DeviceKind::Speaker, "speakerA"), ZQRtc::Ok);
    ASSERT_EQ(b.engine.setDevice(ZQRtc::DeviceKind::Microphone, "tone660"), ZQRtc::Ok);
    ASSERT_EQ(b.engine.setDevice(ZQRtc::DeviceKind::Speaker, "speakerB"), ZQRtc::Ok);
    const auto speakerA = m_pulse->record("speakerA.monitor");
    const auto speakerB = m_pulse->record("speakerB.monitor");
    ASSERT_EQ(a.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_EQ(b.engine.join(channel, 2), ZQRtc::Ok);

    // Each hears the other and not itself.
    double a660 = 0;
    ASSERT_TRUE(TestSupport::waitFor([&] { return (a660 = heard(*speakerA, 660)) > 1000; }, 20000)) << a660;
    EXPECT_GT(ToneAnalysis::decibels(a660, heard(*speakerA, 440)), 20);
    double b440 = 0;
    ASSERT_TRUE(TestSupport::waitFor([&] { return (b440 = heard(*speakerB, 440)) > 1000; }, 20000)) << b440;
    EXPECT_GT(ToneAnalysis::decibels(b440, heard(*speakerB, 660)), 20);
    // The levels reported are those of what is played.
    ASSERT_TRUE(TestSupport::waitFor([&] { return a.levels.of(2) > 0; }));

    // A remote mute silences the user, and only on this side.
    ASSERT_EQ(a.engine.muteRemoteAudio(2, true), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return heard(*speakerA, 660) < a660 / 30; }, 10000));
    ASSERT_TRUE(TestSupport::waitFor([&] { return a.levels.of(2) == -1; }));
    EXPECT_GT(heard(*speakerB, 440), b440 / 2);
    ASSERT_EQ(a.engine.muteRemoteAudio(2, false), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return heard(*speakerA, 660) > a660 / 2; }, 10000));

    // The playback volume scales what is played (against the level just
    // before, as the sender's gain control keeps evening its voice out).
    const double full = heard(*speakerA, 660);
    ASSERT_EQ(a.engine.setPlaybackVolume(50), ZQRtc::Ok);
    double halved = 0;
    ASSERT_TRUE(TestSupport::waitFor(
        [&] {
            halved = heard(*speakerA, 660);
            return halved > full * 0.3 && halved < full * 0.7;
        },
        10000))
        << halved << " of " << full;
    EXPECT_EQ(a.engine.setPlaybackVolume(401), ZQRtc::InvalidArgument);
    a.engine.setPlaybackVolume(100);

    // A file B mixes into what it sends reaches A; a muted sender is heard by nobody.
    QTemporaryDir dir;
    const QString tone = dir.filePath("880.wav");
    ASSERT_TRUE(writeTone(tone, 880, 3));
    ASSERT_EQ(b.engine.startMixing(tone, false, false, -1), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return heard(*speakerA, 880) > 1000; }, 10000));
    b.engine.muteLocalAudio(true);
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return heard(*speakerA, 880) < 100 && heard(*speakerA, 660) < 100; }, 10000));
}

// A's speaker plays B's 660 Hz into a room whose microphone (the room's
// monitor) hears it again, beside A's own voice of 440 Hz. What A sends, as
// B's speaker plays it, holds the voice and much less of B's echo than
// without the canceller.
TEST_F(InProcessSound, TheEchoOfTheSpeakerIsTakenOutOfWhatIsSent) {
    const QString channel = "echo-" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    RtcLocalSoundParty a(hub);
    RtcLocalSoundParty b(hub);
    ASSERT_EQ(a.engine.setDevice(ZQRtc::DeviceKind::Microphone, "roomMicrophone"), ZQRtc::Ok);
    ASSERT_EQ(a.engine.setDevice(ZQRtc::DeviceKind::Speaker, "room"), ZQRtc::Ok);
    ASSERT_EQ(b.engine.setDevice(ZQRtc::DeviceKind::Microphone, "tone660"), ZQRtc::Ok);
    ASSERT_EQ(b.engine.setDevice(ZQRtc::DeviceKind::Speaker, "speakerB"), ZQRtc::Ok);
    const auto room = m_pulse->record("room.monitor");
    const auto atB = m_pulse->record("speakerB.monitor");
    ASSERT_EQ(a.engine.join(channel, 1), ZQRtc::Ok);
    ASSERT_EQ(b.engine.join(channel, 2), ZQRtc::Ok);
    // The echo is really there: the room holds both tones.
    ASSERT_TRUE(TestSupport::waitFor([&] { return heard(*room, 660) > 1000; }, 20000));
    ASSERT_GT(heard(*room, 440), 1000);

    // The echo's strength against the voice's in what B plays, once the
    // canceller has found the room.
    const auto echoOverVoice = [&] {
        QVector<qint16> samples;
        atB->take();
        TestSupport::waitFor(
            [&] {
                samples += atB->take();
                return samples.size() >= 48000;
            },
            5000);
        return ToneAnalysis::decibels(amplitude(samples, 660), amplitude(samples, 440));
    };
    ASSERT_EQ(a.engine.setEchoCancellation(false), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return heard(*atB, 440) > 300; }, 10000));
    const double without = echoOverVoice();
    ASSERT_EQ(a.engine.setEchoCancellation(true), ZQRtc::Ok);
    double with = 0;
    EXPECT_TRUE(TestSupport::waitFor([&] { return without - (with = echoOverVoice()) >= 20; }, 20000))
        << "echo over voice: " << without << " dB without the canceller, " << with << " dB with it";
    // The voice still passes.
    EXPECT_GT(heard(*atB, 440), 300);
}

} // namespace
