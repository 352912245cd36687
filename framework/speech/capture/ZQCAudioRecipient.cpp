/*
 * Passes handed-in PCM straight to the buffer handler on the calling thread and, with a write
 * path, also gathers it in a temporary file through a worker queue. prepare() comes first, as it
 * makes the queue and the file; start() opens the gate that newDataReady() checks, and stop()
 * shuts it and queues the conversion to WAV. Because jobs run in order, the conversion finds the
 * chunks posted before it. The mutex covers the handlers and the write path.
 */
#include "ZQCAudioRecipient.h"

#include "speech/audio/ZQCloudSpeechAudioFiles.h"
#include "speech/audio/ZQSpeechTemporaryFolder.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// A new empty file of its own in the speech client's private folder; empty
// when none can be made.
QString newTemporaryPcmFile() {
    const QString folder = ZQSpeechTemporaryFolder::path();
    if (folder.isEmpty())
        return {};
    QTemporaryFile file(folder + QStringLiteral("/zqcloudspeech.XXXXXX.pcm"));
    // The file must outlive this local object, which serves to reserve a unique name.
    file.setAutoRemove(false);
    if (!file.open()) {
        qWarning() << "speech: cannot make a temporary file in" << folder;
        return {};
    }
    return file.fileName();
}

} // namespace

ZQCAudioRecipient::ZQCAudioRecipient() = default;

// The I/O thread finishes the file work queued before it ends; a temporary
// file that no stop has turned into the recording goes with it.
ZQCAudioRecipient::~ZQCAudioRecipient() {
    // The job owns a copy of the path: members are destroyed in reverse order, so m_temporaryPath
    // is gone before m_ioQueue has finished.
    if (m_ioQueue && !m_temporaryPath.isEmpty())
        m_ioQueue->post([temporary = m_temporaryPath] { QFile::remove(temporary); });
}

bool ZQCAudioRecipient::prepare() {
    // Half a second of audio at 32000 bytes per second. The figure is just reported; chunks are
    // passed on in the size they arrive in.
    m_bufferSize = 16000;
    if (!m_ioQueue)
        m_ioQueue = std::make_unique<ZQWorkerThread>(QStringLiteral("ZQCAudioRecipient.io"));
    // Left over from a prepare() that no stop() followed. Removal goes through the queue so that
    // it comes after writes still waiting for that file.
    if (!m_temporaryPath.isEmpty())
        m_ioQueue->post([temporary = m_temporaryPath] { QFile::remove(temporary); });
    // The write path has to be set before this point, or nothing is gathered. Failing to get a
    // file does not fail prepare(): the handler is still fed.
    m_temporaryPath = writeFilePath().isEmpty() ? QString() : newTemporaryPcmFile();
    return true;
}

void ZQCAudioRecipient::start() {
    m_running = true;
}

void ZQCAudioRecipient::stop() {
    // The file is made once per recording: a second stop would find the
    // gathered audio gone and write an empty recording over it.
    if (!m_running.exchange(false))
        return;
    const QString path = writeFilePath();
    if (path.isEmpty() || !m_ioQueue)
        return;
    // The exchange hands the temporary file over to the job, so neither the next prepare() nor the
    // destructor removes it too early. The job captures copies and not this object.
    m_ioQueue->post([path, temporary = std::exchange(m_temporaryPath, QString()), format = m_format] {
        QFile pcmFile(temporary);
        const QByteArray pcm =
            !temporary.isEmpty() && pcmFile.open(QIODevice::ReadOnly) ? pcmFile.readAll() : QByteArray();
        pcmFile.close();
        const std::optional<QByteArray> wav = ZQCloudSpeechAudioFiles::pcmFormatWavWithPcmData(pcm, format);
        // QSaveFile replaces the target at commit, so a failed write leaves an earlier recording
        // at the path as it was.
        QSaveFile file(path);
        if (!wav || !file.open(QIODevice::WriteOnly) || file.write(*wav) != wav->size() || !file.commit())
            qWarning() << "speech: cannot write the recording" << path;
        if (!temporary.isEmpty())
            QFile::remove(temporary);
    });
}

void ZQCAudioRecipient::newDataReady(const QByteArray& bytes) {
    if (bytes.isEmpty() || !m_running)
        return;
    if (bytes.size() % 2 != 0) {
        qWarning() << "speech: dropped" << bytes.size() << "bytes of handed-in audio (not whole samples)";
        return;
    }
    // The handler is a copy taken under the lock and called without it, so it may itself use the
    // setters.
    if (const BufferHandler handler = bufferHandler())
        handler(bytes.constData(), quint32(bytes.size()));
    if (!writeFilePath().isEmpty() && m_ioQueue && !m_temporaryPath.isEmpty())
        m_ioQueue->post(
            [bytes, temporary = m_temporaryPath] { ZQCloudSpeechAudioFiles::writeData(bytes, temporary); });
}

ZQCAudioOutput::BufferHandler ZQCAudioRecipient::bufferHandler() const {
    QMutexLocker locker(&m_lock);
    return m_bufferHandler;
}

void ZQCAudioRecipient::setBufferHandler(BufferHandler handler) {
    QMutexLocker locker(&m_lock);
    m_bufferHandler = std::move(handler);
}

ZQCAudioOutput::ErrorHandler ZQCAudioRecipient::errorHandler() const {
    QMutexLocker locker(&m_lock);
    return m_errorHandler;
}

void ZQCAudioRecipient::setErrorHandler(ErrorHandler handler) {
    QMutexLocker locker(&m_lock);
    m_errorHandler = std::move(handler);
}

QString ZQCAudioRecipient::writeFilePath() const {
    QMutexLocker locker(&m_lock);
    return m_writeFilePath;
}

void ZQCAudioRecipient::setWriteFilePath(const QString& path) {
    QMutexLocker locker(&m_lock);
    m_writeFilePath = path;
}
