/*
 * Records from an audio input on a dedicated thread and passes whole frames to the caller's
 * callbacks. ZQQtAudioCaptureDevice checks the device and format, then runs each operation on the
 * worker through m_thread; open() has to succeed before start(), which uses the source made there.
 * Incoming bytes go through read(), which meters them and cuts them into buffers. The running and
 * metering flags are atomic and the levels have a lock, because the caller's thread and the input
 * thread share them.
 */
#include "ZQQtAudioCaptureDevice.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QMutexLocker>
#include <cmath>

// Lives on the device's thread with the source it drives.
//
// Qt's PulseAudio source takes the buffer it is given as its period: the
// audio arrives in pieces of that size, and nothing in between. The speech
// detector is to hear the end of speech soon after it happens, so the source
// gets a buffer of at most MaxBufferMs however large the recorder's buffers
// are, and what it reads is handed over as it comes, in whole frames, at most
// one recorder buffer at a time.
class ZQQtAudioCaptureWorker : public QObject {
public:
    explicit ZQQtAudioCaptureWorker(ZQQtAudioCaptureDevice* owner)
        : m_owner(owner) {}

    void open(const QAudioDevice& device, const QAudioFormat& format, quint32 bufferSize, quint64 bufferCount,
              ZQAudioCaptureDevice::Callbacks callbacks) {
        m_bufferSize = bufferSize;
        m_bytesPerFrame = format.bytesPerFrame();
        m_channels = format.channelCount();
        m_callbacks = std::move(callbacks);
        m_source = new QAudioSource(device, format, this);
        // A count of 0 is taken as 1, and the product is formed in 64 bits so that large buffers
        // do not wrap.
        const quint64 asked = quint64(bufferSize) * qMax<quint64>(bufferCount, 1);
        const quint64 bound = quint64(format.bytesForDuration(ZQQtAudioCaptureDevice::MaxBufferMs * 1000));
        // At 16000 Hz mono, 50 ms is 1600 bytes: three buffers of 3200 are cut to 1600, while one
        // of 640 stays 640. The lower limit is one frame, so a size of 0 is never requested.
        m_source->setBufferSize(qsizetype(qMax<quint64>(qMin(asked, bound), quint64(m_bytesPerFrame))));
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) { onState(state); });
    }

    // An empty result means success. Bytes left from an earlier run are dropped first, so they
    // cannot shift the frames of the new one.
    std::optional<ZQAudioCaptureError> start() {
        m_pending.clear();
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            // Without an I/O device the source may hold no error of its own, so OpenFailed is
            // reported in its place.
            const qint64 code = m_io ? qint64(m_source->error()) : qint64(ZQAudioCaptureError::OpenFailed);
            m_source->stop();
            // Cleared so that a later stop() sees nothing running.
            m_io = nullptr;
            return ZQAudioCaptureError::withCode(code, QStringLiteral("the audio input did not start"));
        }
        connect(m_io, &QIODevice::readyRead, this, [this] { read(); });
        return std::nullopt;
    }

    // Does nothing if recording never started or has already stopped, which lets the destructor
    // call it in any state. The last audio is read while the source is still open.
    void stop() {
        if (!m_io)
            return;
        // Tells onState() that the coming stop was asked for and is no failure.
        m_stopping = true;
        read();
        const qsizetype whole = m_pending.size() - m_pending.size() % qMax(m_bytesPerFrame, 1);
        if (whole > 0 && m_callbacks.buffer)
            m_callbacks.buffer(m_pending.constData(), whole);
        m_pending.clear();
        disconnect(m_io, nullptr, this, nullptr);
        m_io = nullptr;
        m_source->stop();
        m_stopping = false;
    }

private:
    void read() {
        if (!m_io)
            return;
        const QByteArray data = m_io->readAll();
        if (data.isEmpty())
            return;
        // Only the new bytes are metered; those waiting in m_pending were counted when they
        // arrived.
        m_owner->meter(data.constData(), data.size(), m_channels);
        m_pending.append(data);
        const qsizetype frame = qMax(m_bytesPerFrame, 1);
        // The recorder's buffer size rounded down to whole frames, but at least one: with 4-byte
        // frames 1001 becomes 1000, and 2 becomes 4.
        const qsizetype most =
            qMax<qsizetype>(qsizetype(m_bufferSize) - qsizetype(m_bufferSize) % frame, frame);
        qsizetype at = 0;
        // With 4-byte frames and a limit of 1000, 2503 waiting bytes go out as 1000, 1000 and 500;
        // the last 3 wait for the rest of their frame.
        for (qsizetype whole; (whole = qMin(m_pending.size() - at, most) / frame * frame) > 0; at += whole)
            if (m_callbacks.buffer)
                m_callbacks.buffer(m_pending.constData() + at, whole);
        m_pending.remove(0, at);
    }

    // Idle and suspended count as running. The flag is set before the callback, so isRunning()
    // called from there gives the new value.
    void onState(QAudio::State state) {
        const bool running = state != QAudio::StoppedState;
        m_owner->m_running = running;
        if (m_callbacks.running)
            m_callbacks.running(running);
        if (state == QAudio::StoppedState && !m_stopping && m_source->error() != QAudio::NoError &&
            m_callbacks.error)
            m_callbacks.error(ZQAudioCaptureError::withCode(qint64(m_source->error()),
                                                            QStringLiteral("the audio input failed")));
    }

    ZQQtAudioCaptureDevice* m_owner;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    QByteArray m_pending;
    quint32 m_bufferSize = 0;
    int m_bytesPerFrame = 2;
    int m_channels = 1;
    bool m_stopping = false;
    ZQAudioCaptureDevice::Callbacks m_callbacks;
};

ZQQtAudioCaptureDevice::ZQQtAudioCaptureDevice()
    : m_thread(QStringLiteral("ZQCRecorder.input"), QThread::TimeCriticalPriority) {
    m_worker = m_thread.adopt(new ZQQtAudioCaptureWorker(this));
}

ZQQtAudioCaptureDevice::ZQQtAudioCaptureDevice(const QAudioDevice& device)
    : ZQQtAudioCaptureDevice() {
    m_device = device;
}

// Recording has to end while m_levels and its lock still exist: they are declared after m_thread
// and so are destroyed before it.
ZQQtAudioCaptureDevice::~ZQQtAudioCaptureDevice() {
    stop();
}

std::unique_ptr<ZQAudioCaptureDevice> ZQQtAudioCaptureDeviceFactory::makeDefaultInput() {
    return std::make_unique<ZQQtAudioCaptureDevice>();
}

std::optional<ZQAudioCaptureError> ZQQtAudioCaptureDevice::open(const ZQAudioFormatDescription& format,
                                                                quint32 bufferSize, quint64 bufferCount,
                                                                Callbacks callbacks) {
    const QAudioDevice device = m_device ? *m_device : QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return ZQAudioCaptureError::withCode(ZQAudioCaptureError::NoInputDevice,
                                             QStringLiteral("the system has no audio input"));
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(int(format.sampleRate));
    qtFormat.setChannelCount(int(format.channelsPerFrame));
    qtFormat.setSampleFormat(QAudioFormat::Int16);
    // Only signed 16-bit samples are accepted, which meter() relies on when it reads the bytes as
    // qint16.
    if (format.bitsPerChannel != 16 || !format.isSignedInteger || !device.isFormatSupported(qtFormat))
        return ZQAudioCaptureError::withCode(
            ZQAudioCaptureError::FormatNotSupported,
            QStringLiteral("the audio input cannot record %1 Hz 16-bit").arg(format.sampleRate));
    // The closure refers to locals of this method, so it has to finish before open() returns.
    m_thread.call([&] { m_worker->open(device, qtFormat, bufferSize, bufferCount, std::move(callbacks)); });
    return std::nullopt;
}

std::optional<ZQAudioCaptureError> ZQQtAudioCaptureDevice::start() {
    return m_thread.call<std::optional<ZQAudioCaptureError>>([this] { return m_worker->start(); });
}

std::optional<ZQAudioCaptureError> ZQQtAudioCaptureDevice::stop() {
    m_thread.call([this] { m_worker->stop(); });
    return std::nullopt;
}

QList<ZQAudioCaptureDevice::Level> ZQQtAudioCaptureDevice::levels() const {
    QMutexLocker locker(&m_levelLock);
    return m_levels;
}

// Takes interleaved 16-bit samples; count is in bytes, hence the division by 2 and by the
// channels.
void ZQQtAudioCaptureDevice::meter(const char* bytes, qsizetype count, int channels) {
    if (!m_metering || channels < 1)
        return;
    const auto* samples = reinterpret_cast<const qint16*>(bytes);
    const qsizetype frames = count / 2 / channels;
    QList<Level> levels(channels);
    for (int channel = 0; channel < channels; ++channel) {
        double sumOfSquares = 0;
        int peak = 0;
        for (qsizetype frame = 0; frame < frames; ++frame) {
            const int sample = samples[frame * channels + channel];
            sumOfSquares += double(sample) * sample;
            // Taken as int, so the lowest sample, -32768, gives 32768 and exactly 0 dB.
            peak = qMax(peak, std::abs(sample));
        }
        const auto decibels = [](double amplitude) {
            // Half of full scale gives about -6 dB. Silence is handled apart, as the logarithm of
            // 0 is minus infinity.
            return amplitude > 0 ? float(qMax(20.0 * std::log10(amplitude), -160.0)) : -160.0f;
        };
        levels[channel].peakPower = decibels(peak / 32768.0);
        levels[channel].averagePower =
            frames ? decibels(std::sqrt(sumOfSquares / frames) / 32768.0) : -160.0f;
    }
    // The lock covers only the exchange of the finished list, so levels() does not wait for the
    // arithmetic.
    QMutexLocker locker(&m_levelLock);
    m_levels = levels;
}
