/*
 * Checks the WAV header byte by byte, then writes files and reads them back through an independent
 * reader to see that sizes and samples agree. The header's sizes depend on the amount of audio, so
 * they are filled in by writeSizes() or when the writer is destroyed. The helpers that turn
 * handed-in audio into raw or WAV data are held to the same header.
 */
#include "speech/audio/ZQWavWriter.h"
#include "SpeechAudioPeers.h"
#include "speech/audio/ZQCloudSpeechAudioFiles.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Steps of 7 repeat only after 256 bytes, so lost or shifted audio shows up in a comparison. The
// second write below starts at byte 20000, which is 32 into the pattern, not at its beginning.
QByteArray ramp(qsizetype bytes) {
    QByteArray pcm(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i)
        pcm[i] = char(i * 7);
    return pcm;
}

// A file that cannot be read gives a marker text in place of an empty array, so the comparison
// fails and the cause is visible.
QByteArray readPcm(const QString& path) {
    const std::optional<QJsonObject> wav = SpeechAudioPeers::readWav(path);
    return wav ? QByteArray::fromBase64(wav->value("pcm").toString().toLatin1()) : QByteArray("unreadable");
}

} // namespace

TEST(ZQWavWriterTest, TheHeaderOfOneSecondOfSpeech) {
    const QByteArray header = ZQWavWriter::header(ZQAudioFormatDescription::speech(), 32000);
    ASSERT_EQ(header.size(), 44);
    const auto* data = reinterpret_cast<const uchar*>(header.constData());
    EXPECT_EQ(header.left(4), "RIFF");
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(header.mid(36, 4), "data");
    struct Field {
        int offset;
        int size;
        quint32 value;
    };
    // The size at offset 4 leaves out the first 8 bytes: 44 - 8 + 32000 = 32036. The byte rate at
    // 28 is 16000 samples * 2 bytes = 32000, and one sample frame at 32 is 2 bytes.
    for (const Field& f :
         {Field{4, 4, 32036}, Field{16, 4, 16}, Field{20, 2, 1}, Field{22, 2, 1}, Field{24, 4, 16000},
          Field{28, 4, 32000}, Field{32, 2, 2}, Field{34, 2, 16}, Field{40, 4, 32000}}) {
        const quint32 value = f.size == 4 ? qFromLittleEndian<quint32>(data + f.offset)
                                          : qFromLittleEndian<quint16>(data + f.offset);
        EXPECT_EQ(value, f.value) << "offset " << f.offset;
    }
}

TEST(ZQWavWriterTest, SizesAreWrittenAtStopAndWhenTheWriterGoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("recording.wav");
    const QByteArray pcm = ramp(32000);
    auto writer = std::make_unique<ZQWavWriter>();
    ASSERT_TRUE(writer->open(path, ZQAudioFormatDescription::speech()));
    ASSERT_TRUE(writer->write(pcm.constData(), 20000));
    // The writer stays open after this, so filling in the sizes must not disturb where the next
    // write lands.
    writer->writeSizes();
    EXPECT_EQ(readPcm(path), pcm.left(20000));
    ASSERT_TRUE(writer->write(pcm.constData() + 20000, 12000));
    // No second writeSizes() call is made: destroying the writer has to bring the sizes from 20000
    // up to 32000.
    writer.reset();
    EXPECT_EQ(readPcm(path), pcm);

    ZQWavWriter closed;
    EXPECT_FALSE(closed.write(pcm.constData(), 2));
    EXPECT_FALSE(closed.open(dir.filePath("missing/folder.wav"), ZQAudioFormatDescription::speech()));
}

TEST(ZQCloudSpeechAudioFiles, FilesOfHandedInAudio) {
    QTemporaryDir dir;
    const QString pcmPath = dir.filePath("audio.pcm");
    ASSERT_TRUE(ZQCloudSpeechAudioFiles::writeData("abcd", pcmPath));
    // This adds to the file that writeData() made, and the count of 2 takes just "ef" from the
    // four bytes.
    ASSERT_TRUE(ZQCloudSpeechAudioFiles::writeBytes("efgh", 2, pcmPath));
    QFile file(pcmPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "abcdef");
    EXPECT_FALSE(ZQCloudSpeechAudioFiles::writeData("abcd", dir.filePath("missing/audio.pcm")));

    const QByteArray pcm = ramp(32000);
    const std::optional<QByteArray> wav =
        ZQCloudSpeechAudioFiles::pcmFormatWavWithPcmData(pcm, ZQAudioFormatDescription::speech());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->left(44), ZQWavWriter::header(ZQAudioFormatDescription::speech(), 32000));
    QFile out(dir.filePath("audio.wav"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*wav);
    // Closing flushes QFile's buffer, so the reader finds the whole file on disk.
    out.close();
    EXPECT_EQ(readPcm(out.fileName()), pcm);
}
