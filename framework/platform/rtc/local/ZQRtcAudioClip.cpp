/*
 * Gathers a file's decoded samples in memory and hands them out block by block. The constructor
 * wires up the decoder, start() sets it going, and read() gives sound only after the decoder's end
 * has marked the clip ready.
 */
#include "ZQRtcAudioClip.h"

#include "ZQRtcAudioDecoder.h"
#include "ZQRtcLocalDevices.h"

// Zero plays becomes one, because read() loops forever on a count that is not above zero.
ZQRtcAudioClip::ZQRtcAudioClip(const QString& file, int plays, QObject* parent)
    : QObject(parent)
    , m_playsLeft(plays == 0 ? 1 : plays) {
    ZQRtcLocalMedia* media = ZQRtcLocalMedia::system();
    m_decoder = media ? media->decodeAudio(file, this) : nullptr;
    if (!m_decoder)
        return;
    connect(m_decoder, &ZQRtcAudioDecoder::samples, this,
            [this](const QVector<qint16>& samples) { m_samples.append(samples); });
    connect(m_decoder, &ZQRtcAudioDecoder::finished, this, [this] {
        if (m_samples.isEmpty()) {
            emit failed(QStringLiteral("no audio in the file"));
            return;
        }
        m_ready = true;
        emit ready();
    });
    connect(m_decoder, &ZQRtcAudioDecoder::failed, this, &ZQRtcAudioClip::failed);
}

void ZQRtcAudioClip::start() {
    if (!m_decoder) {
        emit failed(QStringLiteral("no audio decoder: the media module is not available"));
        return;
    }
    m_decoder->start();
}

ZQRtcAudioClip::~ZQRtcAudioClip() {
    if (m_decoder)
        m_decoder->stop();
}

qint64 ZQRtcAudioClip::positionMs() const {
    return m_position * 1000 / SampleRate;
}

void ZQRtcAudioClip::setPositionMs(qint64 positionMs) {
    // Before the clip is ready its length is unknown, so only the lower bound is applied.
    m_position = qMax<qint64>(0, positionMs) * SampleRate / 1000;
    if (m_ready)
        m_position = qMin<qint64>(m_position, m_samples.size());
}

// Adds half a divisor to round: 47,990 samples at 48 kHz give 1000 ms, where plain division gives
// 999.
qint64 ZQRtcAudioClip::durationMs() const {
    // Resampling to the engine's rate may end a file a few samples short of
    // its length: the nearest millisecond is the file's.
    return m_ready ? (qint64(m_samples.size()) * 1000 + SampleRate / 2) / SampleRate : 0;
}

QVector<qint16> ZQRtcAudioClip::read(int count, double gain) {
    QVector<qint16> out(count, 0);
    if (!m_ready || m_paused || m_finished)
        return out;
    for (int i = 0; i < count; ++i) {
        // The end is noticed when a further sample is wanted, so a clip ending exactly with a
        // block is marked finished by the next read.
        if (m_position >= m_samples.size()) {
            if (m_playsLeft > 0 && --m_playsLeft == 0) {
                m_finished = true;
                break;
            }
            m_position = 0;
        }
        out[i] = qint16(qBound(-32768.0, m_samples[m_position++] * gain, 32767.0));
    }
    return out;
}
