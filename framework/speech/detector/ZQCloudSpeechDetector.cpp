/*
 * Records one stretch of speech to a file and, when an upload handler is set, hands that file to
 * the shared reporter for upload; no score is asked for. start() fixes the options and waits for
 * permission, startSequence() prepares the reporter and a new id, and startAudioSession() begins
 * the capture. A recording ends through stop(), which the duration timer also calls, or through
 * failedWithError(); both clear m_running before they call the complete handler. The upload begins
 * separately, when the buffer handler is told that the recording is finished, so it can follow the
 * complete handler.
 */
#include "ZQCloudSpeechDetector.h"

#include "platform/threading/ZQThreadCheck.h"
#include "speech/evaluator/ZQCloudSpeechTimer.h"
#include "speech/reporter/ZQCloudSpeechReporterHolder.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QDir>
#include <QUuid>

ZQCloudSpeechDetector::ZQCloudSpeechDetector(QPointer<ZQCloudSpeechReporterHolder> reporters,
                                             ZQCloudSpeechConfiguration::DeviceId deviceId, QObject* parent)
    : QObject(parent)
    , m_reporters(std::move(reporters))
    , m_deviceId(std::move(deviceId)) {}

ZQCloudSpeechDetector::~ZQCloudSpeechDetector() {
    // The timer's callback holds a bare `this`, so the timer is cut off before the members go.
    stopRecordTimer();
    m_recording.drop();
    if (m_reporters)
        m_reporters->destroyInstance();
}

void ZQCloudSpeechDetector::start() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_running)
        return;
    // Set before permission is asked for, so a second start() during the wait is ignored.
    m_running = true;
    ZQCloudSpeechOptions options;
    options.audioSource = m_enableRecord ? 0 : 1;
    options.vadEnable = true;
    options.vadDuration = m_vadDuration;
    options.vadSensivity = m_vadSensivity;
    options.maxRecordDuration = m_maxRecordDuration;
    options.audioFormat = m_audioFormat;
    // The copy fixes these settings for the recording; setters called meanwhile affect the next
    // start().
    m_options = options;
    m_error.reset();
    ZQCloudSpeechRecording::whenAllowed(
        m_options, this, [this] { startSequence(); },
        [this](const ZQCloudSpeechError& error) { failedWithError(error); });
}

void ZQCloudSpeechDetector::startSequence() {
    if (m_reporters) {
        ZQCloudSpeechReporter& reporter = m_reporters->sharedInstance();
        reporter.setServer(ZQCloudSpeechConfiguration::configuredServer());
        reporter.setUserId(m_userId);
    }
    refreshScoreId();
    startAudioSession();
}

void ZQCloudSpeechDetector::refreshScoreId() {
    if (m_userId.isEmpty() && m_deviceId)
        m_userId = m_deviceId();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // For user "u1" this is the MD5 of "u1|" plus 32 hexadecimal characters. The random UUID gives
    // each recording its own id, which also names its file.
    m_scroeId = ZQCloudSpeechConfiguration::MD5(
        QStringLiteral("%1|%2").arg(m_userId, ZQCloudSpeechConfiguration::MD5(uuid)));
}

QString ZQCloudSpeechDetector::currentFilePath() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QString extension = m_options.audioPathExtension();
    QString name = m_scroeId;
    if (!extension.isEmpty())
        name += u'.' + extension;
    return QDir(m_options.audioDirectory).filePath(name);
}

void ZQCloudSpeechDetector::startAudioSession() {
    QPointer<ZQCloudSpeechDetector> self(this);
    // Path and id are copied now because stop() clears m_running: a new start() may replace
    // m_scroeId before the finished call for this recording arrives.
    const QString path = currentFilePath();
    const QString scoreId = m_scroeId;
    ZQCloudSpeechRecording::Handlers handlers =
        ZQCloudSpeechRecording::stoppingOnEndOfSpeech(this, &ZQCloudSpeechDetector::m_vadHandler);
    // Chunks and capture errors do not matter here: only the file does.
    handlers.buffer = [self, path, scoreId](const std::optional<QByteArray>&, bool finished,
                                            const std::optional<ZQAudioCaptureError>&) {
        if (!self || !finished)
            return;
        self->m_recording.drop();
        self->uploadFileToCDN(path, scoreId);
    };
    if (const std::optional<ZQAudioCaptureError> error = m_recording.start(m_options, path, handlers)) {
        failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorAudioRecord),
                       ZQCloudSpeechRecording::startFailureMessage(*error));
        return;
    }
    // No connection to wait for: the audio is handed over at once.
    m_recording.handleBuffer();
    // A limit of 0 or less starts no timer. With 60, stop() runs after 60 seconds unless the
    // recording has ended earlier.
    if (m_options.maxRecordDuration > 0 && !m_recordTimer)
        m_recordTimer = ZQCloudSpeechTimer::timerWithTimeInterval(
            m_options.maxRecordDuration, this, [this](ZQCloudSpeechTimer&) { stop(); }, false);
}

void ZQCloudSpeechDetector::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_running)
        return;
    // Cleared first, so a second call, from the owner or the timer, returns above and the complete
    // handler is not told twice.
    m_running = false;
    stopRecordTimer();
    m_recording.stop();
    if (m_completeHandler)
        m_completeHandler(std::nullopt);
}

void ZQCloudSpeechDetector::feed(const QByteArray& pcm) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_running && m_options.audioSource == 1)
        m_recording.writeData(pcm);
}

void ZQCloudSpeechDetector::uploadFileToCDN(const QString& path, const QString& scoreId) {
    if (!m_uploadHandler || !m_reporters)
        return;
    QPointer<ZQCloudSpeechDetector> self(this);
    m_reporters->sharedInstance().uploadFile(
        path, m_appId, scoreId, [self](const QString& url, const std::optional<ZQCloudServiceError>&) {
            // Both are checked again because the detector may be gone, or its handler cleared, by
            // the time the upload ends.
            if (self && self->m_uploadHandler)
                self->m_uploadHandler(QStringLiteral("vad"), url);
        });
}

void ZQCloudSpeechDetector::failedWithCode(const QString& code, const QString& message) {
    failedWithError(ZQCloudSpeechError::errorWithCode(code, message));
}

void ZQCloudSpeechDetector::failedWithError(const ZQCloudSpeechError& error) {
    // The error and the cleared m_running are in place before the handler runs, so it can read
    // error() and isRunning(). A refused permission also ends here.
    m_error = error;
    m_running = false;
    m_recording.drop();
    stopRecordTimer();
    if (m_completeHandler)
        m_completeHandler(error);
}

void ZQCloudSpeechDetector::stopRecordTimer() {
    if (!m_recordTimer)
        return;
    m_recordTimer->invalidate();
    // The timer's own callback reaches this point through stop(), so the timer must not be deleted
    // until that callback has returned.
    m_recordTimer.release()->deleteLater();
}
