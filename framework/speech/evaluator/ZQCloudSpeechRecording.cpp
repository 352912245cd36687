/*
 * Runs the audio capture behind an evaluation. start() drops the old session, sets up a new one
 * and starts it; audio and detector states then come back through callbacks that first check that
 * their session is still the one in m_session. The other calls act on that same session and do
 * nothing, or return 0, without one. start() asks for no permission itself, so whenAllowed()
 * belongs before it.
 */
#include "ZQCloudSpeechRecording.h"

#include "platform/threading/ZQThreadCheck.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"

#include <QDebug>
#include <QDir>
#include <QPointer>

ZQCloudSpeechRecording::ZQCloudSpeechRecording(ZQCloudAudioSession::DeviceFactory microphone)
    : m_microphone(std::move(microphone)) {}

ZQCloudSpeechRecording::~ZQCloudSpeechRecording() {
    drop();
}

std::optional<ZQAudioCaptureError> ZQCloudSpeechRecording::start(const ZQCloudSpeechOptions& options,
                                                                 const QString& path, Handlers handlers) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    drop();
    // mkpath() also succeeds for a folder that already exists. A failure is only logged, and the
    // capture is tried all the same.
    if (!QDir().mkpath(options.audioDirectory))
        qWarning().noquote() << QStringLiteral("create audio directory dir failed: %1")
                                    .arg(QStringLiteral("cannot create %1").arg(options.audioDirectory));
    m_session = std::make_unique<ZQCloudAudioSession>(m_microphone);
    ZQCloudAudioSession* session = m_session.get();
    session->setEnableRecord(options.audioSource == 0);
    session->setSessionCategory(options.sessionCategory);
    session->setCanRestoreToPlayback(options.restoreAudioSesstionAfterRecord);
    session->setRecordFilePath(path);
    QPointer<ZQCloudSpeechRecording> self(this);
    // Being alive is not enough: after a second start() this object still lives but holds another
    // session, and late callbacks of the first must not reach the new evaluation. The pointer is
    // only compared, not followed. drop() frees the old session on a later turn, so the new one
    // cannot be given the same address here.
    auto current = [self, session] { return self && self->m_session.get() == session; };
    session->setBufferHandler(
        [current, buffer = handlers.buffer](const std::optional<QByteArray>& chunk, bool finished,
                                            const std::optional<ZQAudioCaptureError>& error) {
            if (current() && buffer)
                buffer(chunk, finished, error);
        });
    // Without vadEnable no detector handler is set, so neither endOfSpeech nor state is called and
    // the recording has to be ended by stop() or drop().
    if (options.vadEnable) {
        ZQVadConfiguration vad;
        vad.setSensivity(options.vadSensivity);
        vad.setRefDuration(options.vadDuration);
        session->setVadConfigureation(vad);
        session->setVadHandler(
            [current, endOfSpeech = handlers.endOfSpeech, state = handlers.state](int value) {
                if (!current())
                    return;
                // current() is checked once for both calls, so state still hears the 2 even if
                // endOfSpeech has just ended or dropped the capture.
                if (value == 2 && endOfSpeech)
                    endOfSpeech();
                if (state)
                    state(value);
            });
    }
    return session->start();
}

void ZQCloudSpeechRecording::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_session)
        m_session->stop();
}

void ZQCloudSpeechRecording::handleBuffer() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_session)
        m_session->handleBuffer();
}

void ZQCloudSpeechRecording::writeData(const QByteArray& pcm) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_session)
        m_session->writeData(pcm);
}

float ZQCloudSpeechRecording::peakPower() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_session ? m_session->peakPower() : 0;
}

// The capture may be dropped from within its own call, so it goes on a later
// turn; it stops recording at once.
void ZQCloudSpeechRecording::drop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_session)
        return;
    // Released before stop(), so whatever stop() calls back finds current() false and is not
    // relayed, and a nested drop() returns at once.
    ZQCloudAudioSession* session = m_session.release();
    session->stop();
    session->deleteLater();
}

QString ZQCloudSpeechRecording::startFailureMessage(const ZQAudioCaptureError& error) {
    return QStringLiteral("%1: %2").arg(error.domain).arg(error.code);
}

void ZQCloudSpeechRecording::whenAllowed(const ZQCloudSpeechOptions& options, QObject* owner,
                                         std::function<void()> start,
                                         std::function<void(const ZQCloudSpeechError&)> denied) {
    if (options.audioSource == 1) {
        start();
        return;
    }
    // The answer may come after the owner has gone, and start or denied may use it, so both wait
    // behind this guard. A null owner counts as gone: neither is called then.
    QPointer<QObject> guard(owner);
    ZQCloudSpeechUtility::checkRecordPermission([guard, start, denied](bool granted) {
        if (!guard)
            return;
        if (granted)
            start();
        else
            denied(
                ZQCloudSpeechError::errorWithCode(QString::fromLatin1(ZQCloudSpeechErrorPermissionDenied)));
    });
}
