/*
 * Feeds 16-bit PCM through one LAME encoder, returning each encoded chunk and mirroring it into a
 * file. The constructor settles the two resources independently: without an encoder, encoding and
 * flushing give nothing, while without a file just the mirroring is skipped. Chunks must go in
 * stream order, since LAME carries audio over from one call to the next, and flush() ends the
 * stream for good.
 */
#include "ZQMP3Encoder.h"

#include <QDebug>
#include <climits>

#include <lame/lame.h>

ZQMP3Encoder::ZQMP3Encoder(int sampleRate, int channels, int bitRate, const QString& savePath) {
    lame_global_flags* lame = lame_init();
    if (lame) {
        lame_set_in_samplerate(lame, sampleRate);
        lame_set_out_samplerate(lame, sampleRate);
        lame_set_num_channels(lame, channels);
        lame_set_brate(lame, bitRate);
        if (lame_init_params(lame) < 0) {
            qWarning() << "MP3 encoder refused" << sampleRate << "Hz," << channels << "channels," << bitRate
                       << "kbit/s";
            // A refused encoder is freed at once and left null, the state that isValid() reports
            // and that encoding, flushing and the destructor test.
            lame_close(lame);
            lame = nullptr;
        }
    }
    m_lame = lame;
    m_file.setFileName(savePath);
    if (savePath.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning() << "MP3 encoder cannot write" << savePath;
}

ZQMP3Encoder::~ZQMP3Encoder() {
    if (m_lame)
        lame_close(m_lame);
    m_file.close();
}

// The quarter is rounded up: 5 samples need 5 + 2 + 7200 = 7207 bytes, and 0 samples leave the
// 7200 that flush() uses.
qsizetype ZQMP3Encoder::outputCapacity(qsizetype samples) {
    return samples + (samples + 3) / 4 + 7200;
}

std::optional<QByteArray> ZQMP3Encoder::encodePCMData(const char* data, qsizetype length) {
    if (!m_lame || m_flushed || !data || length <= 0 || length % 2 != 0)
        return std::nullopt;
    const qsizetype samples = length / 2;
    const qsizetype capacity = outputCapacity(samples);
    // LAME takes both numbers as int; the capacity is the larger, so this check covers both casts
    // below.
    if (capacity > INT_MAX)
        return std::nullopt;
    // LAME reads whole samples; bytes at an odd address are copied first.
    QByteArray aligned;
    if (reinterpret_cast<quintptr>(data) % alignof(short) != 0) {
        aligned = QByteArray(data, length);
        data = aligned.constData();
    }
    const auto* channel = reinterpret_cast<const short*>(data);
    QByteArray output(capacity, Qt::Uninitialized);
    const int encoded = lame_encode_buffer(m_lame, channel, channel, int(samples),
                                           reinterpret_cast<unsigned char*>(output.data()), int(capacity));
    if (encoded < 0)
        qWarning() << "MP3 encoding failed:" << encoded;
    // Zero is no error: LAME may hold the samples back until a later call or flush().
    if (encoded < 1)
        return std::nullopt;
    output.truncate(encoded);
    append(output);
    return output;
}

std::optional<QByteArray> ZQMP3Encoder::flush() {
    if (!m_lame || m_flushed)
        return std::nullopt;
    // Set before LAME is called, so a flush that yields nothing still ends the stream.
    m_flushed = true;
    QByteArray output(outputCapacity(0), Qt::Uninitialized);
    const int encoded =
        lame_encode_flush(m_lame, reinterpret_cast<unsigned char*>(output.data()), int(output.size()));
    if (encoded < 1) {
        m_file.close();
        return std::nullopt;
    }
    output.truncate(encoded);
    append(output);
    m_file.close();
    return output;
}

void ZQMP3Encoder::append(const QByteArray& bytes) {
    if (!m_file.isOpen())
        return;
    // The file follows the chunks handed over, for a reader while recording.
    m_file.write(bytes);
    m_file.flush();
}
