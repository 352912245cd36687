#include "ZQRtcAudioClip.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFile>
#include <QUrl>

ZQRtcAudioClip::ZQRtcAudioClip(const QString& file, int plays, QObject* parent)
    : QObject(parent)
    , m_decoder(new QAudioDecoder(this))
    , m_playsLeft(plays == 0 ? 1 : plays) {
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_decoder->setAudioFormat(format);
    connect(m_decoder, &QAudioDecoder::bufferReady, this, [this] { append(m_decoder->read()); });
    connect(m_decoder, &QAudioDecoder::finished, this, [this] {
        if (m_samples.isEmpty()) {
            emit failed(QStringLiteral("no audio in the file"));
            return;
        }
        m_ready = true;
        emit ready();
    });
    connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            [this](QAudioDecoder::Error) { emit failed(m_decoder->errorString()); });

    if (file.startsWith(u':') || file.startsWith(QLatin1String("qrc:"))) {
        m_resource = std::make_unique<QFile>(file.startsWith(u':') ? file : file.mid(3));
        if (m_resource->open(QIODevice::ReadOnly))
            m_decoder->setSourceDevice(m_resource.get());
    } else {
        const QUrl url = QUrl(file).scheme().size() > 1 ? QUrl(file) : QUrl::fromLocalFile(file);
        m_decoder->setSource(url);
    }
}

void ZQRtcAudioClip::start() {
    if (m_resource && !m_resource->isOpen()) {
        emit failed(QStringLiteral("cannot open ") + m_resource->fileName());
        return;
    }
    m_decoder->start();
}

ZQRtcAudioClip::~ZQRtcAudioClip() {
    m_decoder->stop();
}

void ZQRtcAudioClip::append(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int channels = qMax(1, format.channelCount());
    const int bytesPerFrame = format.bytesPerFrame();
    if (!buffer.isValid() || bytesPerFrame <= 0 || format.sampleRate() <= 0)
        return;
    const auto* data = buffer.constData<char>();
    const qsizetype frames = buffer.frameCount();
    // Down to one channel and to the engine's rate, by the nearest sample.
    const double step = double(format.sampleRate()) / SampleRate;
    for (double at = 0; at < frames; at += step) {
        const char* frame = data + qsizetype(at) * bytesPerFrame;
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += format.normalizedSampleValue(frame + c * format.bytesPerSample());
        m_samples.append(qint16(qBound(-1.0f, sum / channels, 1.0f) * 32767));
    }
}

qint64 ZQRtcAudioClip::positionMs() const {
    return m_position * 1000 / SampleRate;
}

void ZQRtcAudioClip::setPositionMs(qint64 positionMs) {
    m_position = qMax<qint64>(0, positionMs) * SampleRate / 1000;
    if (m_ready)
        m_position = qMin<qint64>(m_position, m_samples.size());
}

qint64 ZQRtcAudioClip::durationMs() const {
    return m_ready ? qint64(m_samples.size()) * 1000 / SampleRate : 0;
}

QVector<qint16> ZQRtcAudioClip::read(int count, double gain) {
    QVector<qint16> out(count, 0);
    if (!m_ready || m_paused || m_finished)
        return out;
    for (int i = 0; i < count; ++i) {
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
