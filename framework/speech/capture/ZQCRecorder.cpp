/*
 * Records from a capture device into a WAV file and a buffer handler, and turns the device's
 * levels into a meter value. prepare() sizes the buffers and opens the device, start() opens the
 * file and runs the device, and stop() halts it and completes the header, leaving the device open
 * for another round. Buffers arrive in onBuffer() on the device's thread; handlers, last error and
 * write path are shared with it under m_lock.
 */
#include "ZQCRecorder.h"

#include <QMutexLocker>
#include <cmath>

ZQCRecorder::ZQCRecorder(std::unique_ptr<ZQAudioCaptureDevice> device)
    : m_device(std::move(device)) {}

// The order matters: stop() lets the last buffer reach the file, the device goes next because its
// callbacks point at this object, and the file closes once nothing can write to it.
ZQCRecorder::~ZQCRecorder() {
    stop();
    m_device.reset();
    m_file.close();
}

bool ZQCRecorder::prepare() {
    // Written as a negation so that NaN is refused too.
    if (!(m_bufferInterval > 0) || !std::isfinite(m_bufferInterval))
        return false;
    m_meterTable.emplace(-80.0f, 400, 2.0f);
    const double bytes = m_format.bytesPerFrame * m_format.sampleRate * m_bufferInterval;
    // The cap of 2^30 keeps the cast in range. The size is then cut to whole frames, at least one:
    // with 2-byte frames 3201 becomes 3200, and 1 becomes 2.
    m_bufferSize = quint32(qMin(bytes, double(1 << 30)));
    if (m_bufferSize < m_format.bytesPerFrame)
        m_bufferSize = m_format.bytesPerFrame;
    else
        m_bufferSize -= m_bufferSize % m_format.bytesPerFrame;

    // A recorder started again for a new recording keeps its open input.
    if (m_deviceOpen)
        return true;
    // Device failures are reported through error() and the error handler while prepare() still
    // returns true; false is kept for an unusable interval.
    if (!m_device) {
        fail(ZQAudioCaptureError::withCode(ZQAudioCaptureError::NoInputDevice,
                                           QStringLiteral("no audio input")));
        return true;
    }
    ZQAudioCaptureDevice::Callbacks callbacks;
    callbacks.buffer = [this](const char* bytes, qsizetype count) { onBuffer(bytes, count); };
    callbacks.running = [this](bool running) { m_running = running; };
    callbacks.error = [this](const ZQAudioCaptureError& error) { fail(error); };
    if (const std::optional<ZQAudioCaptureError> error =
            m_device->open(m_format, m_bufferSize, m_bufferCount, std::move(callbacks))) {
        m_deviceOpen = false;
        fail(*error);
        return true;
    }
    m_deviceOpen = true;
    m_meteringEnabled = m_device->isMeteringEnabled();
    // soundIntensity() depends on the device's levels, so metering is turned on whatever the
    // setting just read.
    m_device->setMeteringEnabled(true);
    return true;
}

void ZQCRecorder::start() {
    if (m_started)
        return;
    if (!m_deviceOpen) {
        QMutexLocker locker(&m_lock);
        // An earlier error, such as one from opening the device, says more than NotPrepared and is
        // kept.
        if (!m_error)
            m_error = ZQAudioCaptureError::withCode(ZQAudioCaptureError::NotPrepared,
                                                    QStringLiteral("the recorder was not prepared"));
        return;
    }
    const QString path = writeFilePath();
    if (!path.isEmpty()) {
        m_packetCount = 0;
        // A file that cannot be made does not stop the recording: onBuffer() tests isOpen() and
        // goes on feeding the handler.
        m_file.open(path, m_format);
    }
    std::optional<ZQAudioCaptureError> error = m_device->start();
    // A failed start is tried once more, and the second result is the one that counts.
    if (error)
        error = m_device->start();
    // Locked after the device calls, because the device's callbacks take m_lock as well and would
    // have to wait.
    QMutexLocker locker(&m_lock);
    m_error = error;
    m_started = !error;
}

void ZQCRecorder::stop() {
    if (!m_started)
        return;
    m_started = false;
    if (const std::optional<ZQAudioCaptureError> error = m_device->stop()) {
        QMutexLocker locker(&m_lock);
        m_error = error;
    }
    m_running = m_device->isRunning();
    // Follows the device's stop, which still delivers an unfinished buffer, so that the sizes
    // include it.
    m_file.writeSizes();
}

void ZQCRecorder::onBuffer(const char* bytes, qsizetype count) {
    // Whole packets alone go to the file: with 2-byte packets, 5 bytes make 2 packets and store 4
    // bytes. Less than one packet skips the file and reaches the handler with a count of 0.
    const qint64 packets = count / m_format.bytesPerPacket;
    if (packets > 0 && m_file.isOpen()) {
        m_file.write(bytes, packets * m_format.bytesPerPacket);
        m_packetCount += packets;
    }
    const BufferHandler handler = bufferHandler();
    if (handler)
        handler(bytes, packets > 0 ? quint32(count) : 0);
}

// The handler is called after the lock is released, so it can call error() or setErrorHandler()
// without a deadlock.
void ZQCRecorder::fail(const ZQAudioCaptureError& error) {
    ErrorHandler handler;
    {
        QMutexLocker locker(&m_lock);
        m_error = error;
        handler = m_errorHandler;
    }
    if (handler)
        handler(error);
}

ZQCAudioOutput::BufferHandler ZQCRecorder::bufferHandler() const {
    QMutexLocker locker(&m_lock);
    return m_bufferHandler;
}

void ZQCRecorder::setBufferHandler(BufferHandler handler) {
    QMutexLocker locker(&m_lock);
    m_bufferHandler = std::move(handler);
}

ZQCAudioOutput::ErrorHandler ZQCRecorder::errorHandler() const {
    QMutexLocker locker(&m_lock);
    return m_errorHandler;
}

void ZQCRecorder::setErrorHandler(ErrorHandler handler) {
    QMutexLocker locker(&m_lock);
    m_errorHandler = std::move(handler);
}

float ZQCRecorder::soundIntensity() const {
    if (!m_device || !m_meterTable)
        return 0;
    const QList<ZQAudioCaptureDevice::Level> levels = m_device->levels();
    // Without a reading the level is -160 dB, below the table's floor of -80, which gives 0. Of
    // several channels, the first one's peak is used.
    const float peak = levels.isEmpty() ? -160.0f : levels.first().peakPower;
    return m_meterTable->valueAt(peak);
}

std::optional<ZQAudioCaptureError> ZQCRecorder::error() const {
    QMutexLocker locker(&m_lock);
    return m_error;
}

QString ZQCRecorder::writeFilePath() const {
    QMutexLocker locker(&m_lock);
    return m_writeFilePath;
}

void ZQCRecorder::setWriteFilePath(const QString& path) {
    QMutexLocker locker(&m_lock);
    m_writeFilePath = path;
}
