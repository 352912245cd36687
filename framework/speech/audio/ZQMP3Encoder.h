#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

struct lame_global_struct;

// MP3 encoding of 16-bit PCM with LAME, written to a file as it goes: the same
// rate in and out, constant bit rate. Every call gives the frames that are
// ready; `flush` gives the frames LAME still holds at the end of the audio.
// One thread at a time.
class ZQMP3Encoder {
public:
    // Rate in Hz, channel count, bit rate in kbit/s. The file at the path is
    // replaced; when it cannot be made, encoding goes on without it.
    ZQMP3Encoder(int sampleRate, int channels, int bitRate, const QString& savePath);
    ~ZQMP3Encoder();
    ZQMP3Encoder(const ZQMP3Encoder&) = delete;
    ZQMP3Encoder& operator=(const ZQMP3Encoder&) = delete;

    // Encodes length / 2 samples as one channel. None when nothing came out,
    // for no bytes, an odd byte count, or an encoder LAME refused; otherwise
    // the encoded bytes, which are also appended to the file.
    std::optional<QByteArray> encodePCMData(const char* data, qsizetype length);
    // Ends the stream: the last frames, also appended to the file, which is
    // then closed; none when there were none. Later calls give none.
    std::optional<QByteArray> flush();

    bool isValid() const { return m_lame != nullptr; }
    bool isFlushed() const { return m_flushed; }
    // Output room LAME needs at most for that many samples (1.25 per sample
    // plus 7200 bytes).
    static qsizetype outputCapacity(qsizetype samples);

private:
    void append(const QByteArray& bytes);

    lame_global_struct* m_lame = nullptr;
    QFile m_file;
    bool m_flushed = false;
};
