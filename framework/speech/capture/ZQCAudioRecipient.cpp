#include "ZQCAudioRecipient.h"

#include "speech/audio/ZQCloudSpeechUtility.h"
#include "speech/audio/ZQSpeechTemporaryFolder.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

ZQCAudioRecipient::ZQCAudioRecipient() = default;

// The I/O thread finishes the file work queued before it ends.
ZQCAudioRecipient::~ZQCAudioRecipient() = default;

QString ZQCAudioRecipient::temporaryPcmPath() {
    return ZQSpeechTemporaryFolder::filePath(QStringLiteral("zqcloudspeech.pcm"));
}

bool ZQCAudioRecipient::prepare() {
    m_bufferSize = 16000;
    if (!m_ioQueue)
        m_ioQueue = std::make_unique<ZQWorkerThread>(QStringLiteral("ZQCAudioRecipient.io"));
    m_temporaryPath = temporaryPcmPath();
    if (!writeFilePath().isEmpty() && !m_temporaryPath.isEmpty())
        m_ioQueue->post([temporary = m_temporaryPath] { QFile::remove(temporary); });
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
    m_ioQueue->post([path, temporary = m_temporaryPath, format = m_format] {
        QFile pcmFile(temporary);
        const QByteArray pcm =
            !temporary.isEmpty() && pcmFile.open(QIODevice::ReadOnly) ? pcmFile.readAll() : QByteArray();
        pcmFile.close();
        const std::optional<QByteArray> wav = ZQCloudSpeechUtility::pcmFormatWavWithPcmData(pcm, format);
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
    if (const BufferHandler handler = bufferHandler())
        handler(bytes.constData(), quint32(bytes.size()));
    if (!writeFilePath().isEmpty() && m_ioQueue && !m_temporaryPath.isEmpty())
        m_ioQueue->post(
            [bytes, temporary = m_temporaryPath] { ZQCloudSpeechUtility::writeData(bytes, temporary); });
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
