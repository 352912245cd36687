/*
 * Loads the samples of a WAV file once and replays them through the capture callbacks from a
 * worker thread. Opening stores the callbacks and buffer size, starting rewinds and queues the
 * first delivery, and each delivery queues the next until less than a full buffer is left.
 * Stopping may hand over a shorter tail before it reports the end.
 */
#include "WavFileSource.h"

#include <QFile>
#include <QMutexLocker>
#include <QTimer>
#include <QtEndian>
#include <cmath>

namespace {

QByteArray dataChunk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    // Each step skips an 8-byte header, the payload and a pad byte after an odd size: a 16-byte
    // chunk at 12 leads to 36, a 5-byte one to 26.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        // Clipped to the bytes present, in case the header claims more than the file holds.
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, qMin<qsizetype>(size, bytes.size() - at - 8));
        at += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}

// Full scale gives 0 and half scale about -6; silence takes the -160 floor, as its logarithm has
// no finite value.
float decibels(double amplitude) {
    return amplitude > 0 ? float(qMax(20.0 * std::log10(amplitude), -160.0)) : -160.0f;
}

} // namespace

WavFileSource::WavFileSource(const QString& wavPath)
    : m_pcm(dataChunk(wavPath))
    , m_thread(std::make_unique<ZQWorkerThread>(QStringLiteral("WavFileSource"))) {
    m_pacer = m_thread->adopt(new QObject);
}

WavFileSource::~WavFileSource() {
    // Cleared first, so that a delivery still queued returns without calling back.
    m_running = false;
    m_thread.reset();
}

std::optional<ZQAudioCaptureError> WavFileSource::open(const ZQAudioFormatDescription&, quint32 bufferSize,
                                                       quint64, Callbacks callbacks) {
    ++m_opens;
    // Taking the error also clears it, so one attempt fails and the next goes through; the failed
    // one still counts in m_opens.
    if (std::optional<ZQAudioCaptureError> error = std::exchange(m_openError, std::nullopt))
        return error;
    m_bufferSize = bufferSize;
    m_callbacks = std::move(callbacks);
    return std::nullopt;
}

std::optional<ZQAudioCaptureError> WavFileSource::start() {
    if (std::optional<ZQAudioCaptureError> error = std::exchange(m_startError, std::nullopt))
        return error;
    m_thread->call([this] {
        m_at = 0;
        m_drained = false;
        m_clock.start();
        m_running = true;
        if (m_callbacks.running)
            m_callbacks.running(true);
    });
    m_thread->post([this] { deliverNext(); });
    return std::nullopt;
}

void WavFileSource::deliverNext() {
    if (!m_running)
        return;
    // With 10000 bytes and buffers of 3200, three go out and 400 stay for stop. A zero size would
    // otherwise requeue empty buffers forever.
    if (m_pcm.size() - m_at < qsizetype(m_bufferSize) || m_bufferSize == 0) {
        m_drained = true;
        return;
    }
    // The due time counts from the start, so late timers do not add up: the second buffer of 3200
    // is due at 200 ms, and at 150 ms it waits 50.
    if (m_realTime) {
        // 16 kHz 16-bit mono: 32 bytes a millisecond.
        const qint64 due = (m_at + qsizetype(m_bufferSize)) / 32 - m_clock.elapsed();
        if (due > 0) {
            QTimer::singleShot(std::chrono::milliseconds(due), Qt::PreciseTimer, m_pacer,
                               [this] { deliverNext(); });
            return;
        }
    }
    deliver(m_bufferSize);
    // Queued rather than looped, so that a stop or breakdown gets its turn between buffers.
    m_thread->post([this] { deliverNext(); });
}

qsizetype WavFileSource::spokenBytes() const {
    return qMin<qsizetype>(m_pcm.size(), m_clock.elapsed() * 32);
}

void WavFileSource::deliver(qsizetype count) {
    const auto* samples = reinterpret_cast<const qint16*>(m_pcm.constData() + m_at);
    if (m_metering) {
        int peak = 0;
        double squares = 0;
        for (qsizetype i = 0; i < count / 2; ++i) {
            peak = qMax(peak, std::abs(int(samples[i])));
            squares += double(samples[i]) * samples[i];
        }
        // Levels are stored before the buffer callback, which can thus read those of its own
        // buffer; the lock covers just the swap.
        QMutexLocker locker(&m_levelLock);
        m_levels = {Level{decibels(std::sqrt(squares / qMax<qsizetype>(count / 2, 1)) / 32768),
                          decibels(peak / 32768.0)}};
    }
    const char* bytes = m_pcm.constData() + m_at;
    m_at += count;
    if (m_callbacks.buffer)
        m_callbacks.buffer(bytes, count);
}

std::optional<ZQAudioCaptureError> WavFileSource::stop() {
    m_thread->call([this] {
        if (!m_running)
            return;
        if (m_realTime) {
            // After 130 ms 4160 bytes are spoken; with 3200 delivered, 960 go out, rounded down to
            // whole samples.
            const qsizetype spoken = (spokenBytes() - m_at) & ~qsizetype(1);
            if (spoken > 0)
                deliver(spoken);
        } else {
            const qsizetype rest = (m_pcm.size() - m_at) & ~qsizetype(1);
            // Unpaced, a stop before the file is drained drops the rest instead of delivering it
            // in one piece.
            if (m_drained && rest > 0)
                deliver(rest);
        }
        m_running = false;
        if (m_callbacks.running)
            m_callbacks.running(false);
    });
    return std::nullopt;
}

// Unlike stop, this delivers no tail, and it reports the end of running before the error.
void WavFileSource::breakDown(const ZQAudioCaptureError& error) {
    m_thread->call([this, error] {
        m_running = false;
        if (m_callbacks.running)
            m_callbacks.running(false);
        if (m_callbacks.error)
            m_callbacks.error(error);
    });
}

QList<ZQAudioCaptureDevice::Level> WavFileSource::levels() const {
    QMutexLocker locker(&m_levelLock);
    return m_levels;
}
