#include "speech/audio/ZQMP3Encoder.h"
#include "SpeechAudioPeers.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QByteArray tone(int samples) {
    QByteArray pcm(samples * 2, '\0');
    auto* data = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i)
        data[i] = qint16(12000 * std::sin(i * 2 * M_PI * 440 / 16000));
    return pcm;
}

} // namespace

// Audio handed in a few samples at a time still gets every frame: the output
// area has room for LAME's worst case, not only for the bytes that went in.
TEST(ZQMP3EncoderTest, SmallBuffersLoseNoFrames) {
    QTemporaryDir dir;
    const QString path = dir.filePath("speech.mp3");
    const QByteArray pcm = tone(32000);
    QByteArray encoded;
    {
        ZQMP3Encoder encoder(16000, 1, 24, path);
        ASSERT_TRUE(encoder.isValid());
        for (qsizetype at = 0; at < pcm.size(); at += 40)
            if (const std::optional<QByteArray> bytes = encoder.encodePCMData(pcm.constData() + at, 40))
                encoded += *bytes;
        if (const std::optional<QByteArray> tail = encoder.flush())
            encoded += *tail;
        EXPECT_FALSE(encoder.flush());
        EXPECT_FALSE(encoder.encodePCMData(pcm.constData(), 40)) << "the stream has ended";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), encoded);
    // 24 kbit/s for two seconds.
    EXPECT_NEAR(encoded.size(), 6000, 400);
    const std::optional<QJsonObject> decoded = SpeechAudioPeers::decodeMp3(path);
    ASSERT_TRUE(decoded) << "ffmpeg is needed";
    EXPECT_EQ(decoded->value("sample_rate").toInt(), 16000);
    EXPECT_EQ(decoded->value("channels").toInt(), 1);
    EXPECT_GE(decoded->value("samples").toDouble(), 32000);
    EXPECT_LE(decoded->value("samples").toDouble(), 32000 + 4 * 576);
}

TEST(ZQMP3EncoderTest, InputThatIsNotWholeSamplesGivesNothing) {
    QTemporaryDir dir;
    ZQMP3Encoder encoder(16000, 1, 24, dir.filePath("speech.mp3"));
    const QByteArray pcm = tone(16000);
    for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(32001)})
        EXPECT_FALSE(encoder.encodePCMData(pcm.constData(), length)) << length;
    EXPECT_FALSE(encoder.encodePCMData(nullptr, 32000));
    // Samples at an odd address are still read whole.
    QByteArray shifted = '\0' + pcm;
    EXPECT_TRUE(encoder.encodePCMData(shifted.constData() + 1, pcm.size()));
}
