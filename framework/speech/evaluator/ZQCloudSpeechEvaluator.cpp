/*
 * Runs one scored recording at a time: it streams captured audio to the scoring service and turns
 * the replies into results or an error. start() leads through permission to startSequence(), which
 * opens the connection and the capture side by side; audio is released once the connection stands
 * and the options have been sent. setStatus() is the hub: it stores the state, runs the two timers
 * and calls the handler, so results and errors must be stored before it. Replies come through
 * ClientEvents, which ignores clients already dropped. The last reply may still wait for an upload
 * before the status becomes Succeeded.
 */
#include "ZQCloudSpeechEvaluator.h"

#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "speech/client/ZQCloudSpeechClient.h"
#include "speech/evaluator/ZQCloudSpeechTimer.h"
#include "speech/packages/ZQCloudFlatBuffers.h"
#include "speech/reporter/ZQCloudSpeechUtility.h"
#include "speech/service/ZQCloudSpeechEncoding.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 SuccessCode = 10000;

// Accepts the code as text or as a number: "10000", " 10000 " and 10000.0 succeed. A missing code,
// a null or a boolean leaves `ok` false and so counts as failure.
bool readsAsSuccess(const QVariant& code) {
    bool ok = false;
    qint64 value = 0;
    if (code.typeId() == QMetaType::QString) {
        value = code.toString().trimmed().toLongLong(&ok);
    } else if (code.canConvert<qint64>() && code.typeId() != QMetaType::Bool && !code.isNull()) {
        const double number = code.toDouble(&ok);
        // Only whole numbers pass: 10000.5 is cut to 10000, differs from itself and is refused.
        ok = ok && number == static_cast<double>(static_cast<qint64>(number));
        value = static_cast<qint64>(number);
    }
    return ok && value == SuccessCode;
}

bool readsAsOne(const QVariant& value) {
    bool ok = false;
    const qint64 number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                               : value.toLongLong(&ok);
    // A boolean true would convert to 1, so the type is checked as well; the text " 1 " counts.
    return ok && number == 1 && value.typeId() != QMetaType::Bool;
}

// A flag given as a boolean, a number or a text ("true", "yes", "1" ...).
std::optional<bool> booleanLike(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        const QChar first = text.at(0).toLower();
        // The first character alone decides: "Yes", "true" and "10" are true, while "no", "0" and
        // "01" are false.
        return first == u't' || first == u'y' || (first >= u'1' && first <= u'9');
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // No value means the flag cannot be read, which callers must keep apart from false.
    if (!ok || value.isNull())
        return std::nullopt;
    return number != 0;
}

QString describeValue(const QVariant& value) {
    // A missing value becomes visible text, so an error built from it has neither an empty code
    // nor an empty message part.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("(null)");
    if (value.typeId() == QMetaType::QVariantMap)
        return ZQCloudSpeech::jsonEncodedKeyValueString(value.toMap());
    return value.toString();
}

} // namespace

// Passes client calls on to the evaluator. A dropped client lives on for a while and may outlast
// the evaluator, so this object holds the evaluator weakly and compares the caller with the client
// in use.
class ZQCloudSpeechEvaluator::ClientEvents : public ZQCloudSpeechClientDelegate {
public:
    explicit ClientEvents(ZQCloudSpeechEvaluator& evaluator)
        : m_evaluator(&evaluator) {}

    void clientDidConnected(ZQCloudSpeechClient& client) override {
        if (auto* evaluator = current(client))
            evaluator->clientDidConnected();
    }
    void clientDidDisconnected(ZQCloudSpeechClient& client, const QString& message) override {
        if (auto* evaluator = current(client))
            evaluator->clientDidDisconnected(message);
    }
    void clientDidReceiveResult(ZQCloudSpeechClient& client,
                                const std::optional<QVariantMap>& result) override {
        if (auto* evaluator = current(client))
            evaluator->clientDidReceiveResult(result);
    }
    void clientDidFailWithError(ZQCloudSpeechClient& client, const ZQCloudSpeechError& error) override {
        if (auto* evaluator = current(client))
            evaluator->clientDidFailWithError(error);
    }

private:
    // Only the client the evaluator holds speaks for the evaluation.
    ZQCloudSpeechEvaluator* current(ZQCloudSpeechClient& client) const {
        // dropClient() empties m_client at once, so from then on calls by the old client end here.
        return m_evaluator && m_evaluator->m_client.get() == &client ? m_evaluator.data() : nullptr;
    }

    QPointer<ZQCloudSpeechEvaluator> m_evaluator;
};

std::unique_ptr<ZQCloudSpeechEvaluator>
ZQCloudSpeechEvaluator::evaluatorWithConfiguration(std::shared_ptr<ZQCloudSpeechConfiguration> configuration,
                                                   Handler handler,
                                                   QPointer<ZQCloudSpeechReporterHolder> reporters) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return std::make_unique<ZQCloudSpeechEvaluator>(std::move(configuration), std::move(handler),
                                                    std::move(reporters));
}

ZQCloudSpeechEvaluator::ZQCloudSpeechEvaluator(std::shared_ptr<ZQCloudSpeechConfiguration> configuration,
                                               Handler handler,
                                               QPointer<ZQCloudSpeechReporterHolder> reporters)
    : m_configuration(std::move(configuration))
    , m_reporters(std::move(reporters))
    , m_handler(std::move(handler))
    , m_clientEvents(std::make_shared<ClientEvents>(*this)) {}

ZQCloudSpeechEvaluator::~ZQCloudSpeechEvaluator() {
    // Both timers call back with a bare `this`, so they are cut off before anything else is taken
    // down.
    stopMaxRecordTimer();
    stopResultTimer();
    m_recording.drop();
    dropClient();
    if (m_reporters)
        m_reporters->destroyInstance();
}

// False means that an evaluation is under way and nothing was changed. True does not promise a
// recording: a missing application id or a refused permission also returns true and is told
// through the Failed status.
bool ZQCloudSpeechEvaluator::start(const ZQCloudSpeechOptions& options) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_status == Recording || m_status == Processing)
        return false;
    m_results.clear();
    m_error.reset();
    m_options = options;
    m_isAudioInfoSended = false;
    // The steps after this check use m_configuration without testing it again, so a null one must
    // stop here.
    if (!m_configuration || m_configuration->appId().isEmpty()) {
        failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorUnknown),
                       QStringLiteral("The speech application id is not set (setting speech/appId)"));
        return true;
    }
    ZQCloudSpeechRecording::whenAllowed(
        m_options, this, [this] { startSequence(); },
        [this](const ZQCloudSpeechError& error) { failedWithError(error); });
    return true;
}

void ZQCloudSpeechEvaluator::startSequence() {
    // The new track id comes first because the messages to the service and the name of the audio
    // file are both derived from it.
    m_configuration->refreshTrackId();
    connectToServer();
    if (m_reporters) {
        ZQCloudSpeechReporter& reporter = m_reporters->sharedInstance();
        reporter.setServer(m_configuration->cloudServer());
        reporter.setUserId(m_configuration->userId());
    }
    startAudioSession();
    sendDebugEvent(DebugStart);
}

void ZQCloudSpeechEvaluator::connectToServer() {
    // A client left from an earlier evaluation is dropped, so its late replies cannot be taken for
    // those of the new one.
    dropClient();
    m_client = ZQCloudSpeechClient::clientWithURLString(m_configuration->cloudServer());
    m_client->setTimeoutInterval(m_configuration->connectTimeoutInterval());
    // The delegate is set before connect(), so an event raised while connecting already finds its
    // receiver.
    m_client->setDelegate(m_clientEvents);
    m_client->connect();
}

QString ZQCloudSpeechEvaluator::currentFilePath() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    const QString extension = m_options.audioPathExtension();
    // The track id holds the user id and a "|"; its MD5 gives a plain name of 32 hexadecimal
    // characters, with "wav" for example 32 characters and ".wav". The path therefore changes with
    // each new track id.
    QString name = ZQCloudSpeechConfiguration::MD5(m_configuration ? m_configuration->trackId() : QString());
    if (!extension.isEmpty())
        name += u'.' + extension;
    return QDir(m_options.audioDirectory).filePath(name);
}

float ZQCloudSpeechEvaluator::volume() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Outside Recording the level is 0, whatever the recording last measured.
    return m_status == Recording ? m_recording.peakPower() : 0.0f;
}

void ZQCloudSpeechEvaluator::startAudioSession() {
    QPointer<ZQCloudSpeechEvaluator> self(this);
    ZQCloudSpeechRecording::Handlers handlers =
        ZQCloudSpeechRecording::stoppingOnEndOfSpeech(this, &ZQCloudSpeechEvaluator::m_vadHandler);
    handlers.buffer = [self](const std::optional<QByteArray>& chunk, bool finished,
                             const std::optional<ZQAudioCaptureError>& error) {
        if (self)
            self->handleChunk(chunk, finished, error);
    };
    if (const std::optional<ZQAudioCaptureError> error =
            m_recording.start(m_options, currentFilePath(), handlers)) {
        failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorAudioRecord),
                       ZQCloudSpeechRecording::startFailureMessage(*error));
        return;
    }
    // Reached only when the capture has started. sendAudio() lets chunks through in this status
    // alone, and entering it starts the limit on the recording's length.
    setStatus(Recording);
}

void ZQCloudSpeechEvaluator::handleChunk(const std::optional<QByteArray>& chunk, bool finished,
                                         const std::optional<ZQAudioCaptureError>& error) {
    // The last chunk may come together with `finished`. It has to go out before the status
    // changes, because sendAudio() discards ordinary chunks outside Recording.
    if (chunk)
        sendAudio(chunk, false);
    if (finished) {
        // Processing is set before the end mark is sent: it starts the wait for the result, and
        // only in this status is a reply accepted as the final one.
        setStatus(Processing);
        sendAudio(std::nullopt, true);
        m_recording.drop();
    }
    // A capture error is only passed to the debug handler here; it does not by itself end the
    // evaluation.
    if (error)
        sendDebugEvent(DebugIgnore, {{QStringLiteral("message"), QStringLiteral("音频流异常%1: %2: %3")
                                                                     .arg(error->domain)
                                                                     .arg(error->code)
                                                                     .arg(error->description)}});
}

void ZQCloudSpeechEvaluator::sendAudio(const std::optional<QByteArray>& data, bool isStop) {
    // The end mark is exempt because handleChunk() sends it after the status has become
    // Processing.
    if (!isStop && m_status != Recording)
        return;
    // The end mark carries no audio: it is an empty payload with the stop flag set.
    const QByteArray bytes = data.value_or(QByteArray());
    if (m_client)
        m_client->sendData(ZQCloudFlatBuffers::binaryWithData(bytes, m_configuration->appId(),
                                                              m_configuration->trackId(), isStop));
    sendDebugEvent(DebugSend, {{QStringLiteral("type"),
                                isStop ? QStringLiteral("发送结束符") : QStringLiteral("发送音频流")},
                               {QStringLiteral("size"), qint64(data ? data->size() : 0)}});
}

void ZQCloudSpeechEvaluator::stop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_status != Recording || m_isStopped)
        return;
    // The status stays Recording until handleChunk() is told that the recording is finished, so
    // this flag is what keeps a second stop(), from the owner or the timer, from acting. Entering
    // Recording clears it.
    m_isStopped = true;
    m_recording.stop();
    sendDebugEvent(DebugStop);
}

void ZQCloudSpeechEvaluator::writeAudio(const QByteArray& pcm) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Source 1 means audio handed in by the caller; with another source the data is ignored.
    if (m_options.audioSource == 1)
        m_recording.writeData(pcm);
}

void ZQCloudSpeechEvaluator::close() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_status == Closed)
        return;
    // Leaving Processing also cancels a success still to come: the posted steps in handleData()
    // check the status and give up.
    setStatus(Closed);
    m_recording.drop();
    dropClient();
    sendDebugEvent(DebugClosed);
}

void ZQCloudSpeechEvaluator::interrupted() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Only a recording can be interrupted. In Processing the audio has already been handed over,
    // so the evaluation goes on.
    if (m_status != Recording)
        return;
    setStatus(Interrupted);
    m_recording.drop();
    dropClient();
    sendDebugEvent(DebugInterrupted);
}

void ZQCloudSpeechEvaluator::clientDidConnected() {
    QVariantMap parameters = m_options.dictionaryValue();
    parameters.insert(QStringLiteral("appId"), m_configuration->appId());
    // The options must be the first message, since they set up the evaluation; the audio held back
    // while connecting is released only after it, by handleBuffer() below.
    m_client->sendData(ZQCloudFlatBuffers::binaryWithDictionary(parameters, m_configuration->appId(),
                                                                m_configuration->trackId()));
    sendDebugEvent(DebugSend,
                   {{QStringLiteral("type"), QStringLiteral("发送初始化")}, {QStringLiteral("size"), 0}});
    m_recording.handleBuffer();
}

void ZQCloudSpeechEvaluator::clientDidDisconnected(const QString& message) {
    failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorNetException), message);
}

void ZQCloudSpeechEvaluator::clientDidReceiveResult(const std::optional<QVariantMap>& result) {
    // m_isAudioInfoSended stays false until the first successful reply, so an error before that is
    // worded as a failed set-up and a later one as a failed evaluation.
    const QString stage = m_isAudioInfoSended ? QStringLiteral("评测失败") : QStringLiteral("初始化失败");
    if (!result) {
        // A reply that could not be read at all.
        const QString code = QString::fromLatin1(ZQCloudSpeechErrorInvalidResult);
        failedWithCode(code,
                       QStringLiteral("%1: %2").arg(stage, ZQCloudSpeechError::defaultMessageWithCode(code)));
        return;
    }
    const QVariant code = result->value(QStringLiteral("code"));
    if (!readsAsSuccess(code)) {
        // The service's own code becomes the error code. The message is the stage and the
        // service's text, with "(null)" where the service gave none.
        failedWithCode(
            describeValue(code),
            QStringLiteral("%1: %2").arg(stage, describeValue(result->value(QStringLiteral("message")))));
        return;
    }
    const QVariant data = result->value(QStringLiteral("data"));
    if (m_isAudioInfoSended && data.typeId() == QMetaType::QVariantMap) {
        // An intermediate reply: the final one has "last" true or none.
        const QVariant last = data.toMap().value(QStringLiteral("last"));
        // Only a readable false marks an intermediate reply. A missing "last", or one that cannot
        // be read as a flag, compares unequal to false and lets the reply count as final.
        if (last.isValid() && booleanLike(last) == false) {
            if (m_middleHandler)
                m_middleHandler(data.toMap());
            return;
        }
    }
    // Example: the first {"code":10000} only sets the flag below, even if the recording is already
    // over. A later reply with "last" false goes to the middle handler, and one with "last" true
    // in Processing completes the evaluation. A successful reply during Recording that is not
    // intermediate changes nothing more.
    if (m_status == Processing && m_isAudioInfoSended) {
        completedWithResults(*result);
        // After a failure in completedWithResults() the client is already gone and this does
        // nothing.
        dropClient();
        return;
    }
    m_isAudioInfoSended = true;
}

void ZQCloudSpeechEvaluator::clientDidFailWithError(const ZQCloudSpeechError& error) {
    failedWithError(error);
    // A failure with "1200" is reported by the failure itself.
    if (error.code != QLatin1String(ZQCloudSpeechErrorInvalidResult))
        reportError(error);
}

void ZQCloudSpeechEvaluator::completedWithResults(const QVariantMap& reply) {
    const QVariant data = reply.value(QStringLiteral("data"));
    // Success without usable data is turned into a failure with code "1200", and the whole reply
    // goes into the message.
    if (data.typeId() != QMetaType::QVariantMap || data.toMap().isEmpty()) {
        failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorInvalidResult),
                       QStringLiteral("data:%1").arg(ZQCloudSpeech::jsonEncodedKeyValueString(reply)));
        return;
    }
    const QVariantMap map = data.toMap();
    // A missing "view" reads as an empty map and a missing "audioUrl" as an invalid value, so
    // neither needs a check of its own.
    const QVariant audioUrl = map.value(QStringLiteral("view")).toMap().value(QStringLiteral("audioUrl"));
    handleData(map, audioUrl.typeId() == QMetaType::QString);
}

// Finishes the evaluation in one of two ways. When the service already gave an audio address,
// success does not wait for an upload. Otherwise the score is held back until the upload answers,
// so that the address can be added to it.
void ZQCloudSpeechEvaluator::handleData(const QVariantMap& data, bool hasAudioUrl) {
    QVariantMap result = data;
    result.insert(QStringLiteral("trackId"), m_configuration->trackId());
    const QString path = currentFilePath();
    QPointer<ZQCloudSpeechEvaluator> self(this);
    if (hasAudioUrl) {
        if (!m_options.wantsAudioPath) {
            m_results = result;
            setStatus(Succeeded);
        } else {
            // With a path wanted, success is set on a later turn, so the status is checked again
            // there: after close() in between, it is no longer Processing and the result is
            // discarded.
            ZQMainThread::post([self, result, path] {
                if (!self || self->m_status != Processing)
                    return;
                QVariantMap withPath = result;
                withPath.insert(QStringLiteral("wavPath"), path);
                self->m_results = withPath;
                self->setStatus(Succeeded);
            });
        }
        if (!readsAsOne(result.value(QStringLiteral("urlStatus"))))
            uploadRecording(result, {});
        return;
    }
    const bool wantsAudioPath = m_options.wantsAudioPath;
    uploadRecording(result, [self, result, path, wantsAudioPath](const QString& url) {
        QVariantMap finished = result;
        QVariantMap view = finished.value(QStringLiteral("view")).toMap();
        // An empty address means the recording was not uploaded. The score still succeeds, only
        // without the two address entries.
        if (!url.isEmpty()) {
            view.insert(QStringLiteral("urlStatus"), 1);
            view.insert(QStringLiteral("audioUrl"), url);
        }
        if (wantsAudioPath)
            finished.insert(QStringLiteral("wavPath"), path);
        finished.insert(QStringLiteral("view"), view);
        // The upload may end after close() or after the evaluator is gone; the result is then
        // discarded.
        if (!self || self->m_status != Processing)
            return;
        self->m_results = finished;
        self->setStatus(Succeeded);
    });
}

void ZQCloudSpeechEvaluator::uploadRecording(const QVariantMap& result,
                                             std::function<void(const QString&)> then) {
    const QVariant scoreIdValue = result.value(QStringLiteral("scoreId"));
    const QString scoreId = scoreIdValue.isNull() ? QString() : scoreIdValue.toString();
    // The values are copied now because the posted step may run after the evaluator is gone or its
    // settings have changed.
    const QString path = currentFilePath();
    const QString extension = m_options.audioPathExtension();
    const QString appId = m_configuration->appId();
    const QString server = m_configuration->cloudServer();
    const QString userId = m_configuration->userId();
    QPointer<ZQCloudSpeechEvaluator> self(this);
    QPointer<ZQCloudSpeechReporterHolder> reporters = m_reporters;
    // The upload is queued even when the evaluator goes first; only the
    // evaluator's own steps need it alive.
    ZQMainThread::post([self, reporters, scoreId, path, extension, appId, server, userId, then] {
        if (scoreId.isEmpty() || !reporters) {
            // Nothing to name the recording by: the score goes out without one.
            if (then)
                then(QString());
            return;
        }
        // An evaluator that went since discarded the reporter it started; the
        // one made now learns the service of this recording.
        ZQCloudSpeechReporter& reporter = reporters->sharedInstance();
        if (reporter.server().isEmpty()) {
            reporter.setServer(server);
            reporter.setUserId(userId);
        }
        reporter.uploadFile(
            path, appId, scoreId + u'.' + extension,
            [self, scoreId, then](const QString& url, const std::optional<ZQCloudServiceError>& error) {
                if (self && self->m_uploadHandler)
                    self->m_uploadHandler(scoreId, url);
                if (then)
                    then(url);
                // The evaluator is checked again because either of the two calls above may have
                // deleted it.
                if (self && error)
                    self->sendDebugEvent(
                        DebugIgnore,
                        {{QStringLiteral("message"),
                          QStringLiteral("上传异常(%1): %2").arg(error->code).arg(error->description)}});
            });
    });
}

void ZQCloudSpeechEvaluator::processTimeout() {
    // Once the final reply is in, the client is dropped while the status may stay Processing until
    // the upload ends. The timer can still fire in that time and must not turn a received score
    // into a timeout.
    if (!m_client)
        return;
    failedWithCode(QString::fromLatin1(ZQCloudSpeechErrorNetworkTimeout),
                   QStringLiteral("socket结果返回超时"));
}

void ZQCloudSpeechEvaluator::failedWithCode(const QString& code, const QString& message) {
    failedWithError(ZQCloudSpeechError::errorWithCode(code, message));
}

void ZQCloudSpeechEvaluator::failedWithError(ZQCloudSpeechError error) {
    // The copy is stamped with the track id of this evaluation. The configuration may be null
    // here, since start() reports exactly that case through this method.
    error.trackId = m_configuration ? m_configuration->trackId() : QString();
    // Stored before setStatus(), whose handler may read it.
    m_error = error;
    setStatus(Failed);
    m_recording.drop();
    // Without a client, a disconnect message that follows the failure is ignored and cannot
    // replace the first error.
    dropClient();
    if (error.code == QLatin1String(ZQCloudSpeechErrorInvalidResult))
        reportError(error);
    sendDebugEvent(DebugError, {{QStringLiteral("errorCode"), error.code},
                                {QStringLiteral("errorMessage"), error.message}});
}

void ZQCloudSpeechEvaluator::reportError(const ZQCloudSpeechError& error) {
    if (m_reporters)
        m_reporters->sharedInstance().reportError(error, m_configuration->appId());
}

// The client may be dropped from within its own calls, so it goes on a later
// turn.
void ZQCloudSpeechEvaluator::dropClient() {
    if (!m_client)
        return;
    std::shared_ptr<ZQCloudSpeechClient> client(m_client.release());
    // The empty call exists only to hold the last reference, so the client is destroyed when the
    // call is discarded. Sharing lets the callable be copied.
    ZQMainThread::post([client] {});
}

void ZQCloudSpeechEvaluator::stopMaxRecordTimer() {
    if (!m_maxRecordTimer)
        return;
    // Invalidated at once, so it cannot fire between now and its deletion.
    m_maxRecordTimer->invalidate();
    m_maxRecordTimer.release()->deleteLater();
}

void ZQCloudSpeechEvaluator::stopResultTimer() {
    if (!m_resultTimer)
        return;
    m_resultTimer->invalidate();
    // processTimeout() reaches this from the timer's own callback by way of setStatus(), so
    // deletion waits until the callback has returned.
    m_resultTimer.release()->deleteLater();
}

// Order matters: the status is stored first, the timers are adjusted to it and the handler is
// called last. The handler therefore sees the new status together with the results or the error
// that the caller stored before.
void ZQCloudSpeechEvaluator::setStatus(Status status) {
    m_status = status;
    stopMaxRecordTimer();
    if (status == Recording) {
        m_isStopped = false;
        // With a limit of 60 the recording is stopped 60 seconds after entering Recording; 0 or
        // less sets no limit.
        if (m_options.maxRecordDuration > 0 && !m_maxRecordTimer)
            m_maxRecordTimer = ZQCloudSpeechTimer::timerWithTimeInterval(
                m_options.maxRecordDuration, this, [this](ZQCloudSpeechTimer&) { stop(); }, false);
        stopResultTimer();
    } else {
        stopResultTimer();
        if (status == Succeeded)
            sendDebugEvent(DebugSucceed,
                           {{QStringLiteral("result"),
                             m_results.isEmpty() ? QStringLiteral("null")
                                                 : ZQCloudSpeech::urlEncodedKeyValueString(m_results)}});
        // The wait for the result is counted from the end of the recording, 30 seconds unless
        // configured otherwise; 0 or less waits without a limit.
        if (status == Processing && m_configuration->processTimeoutInterval() > 0 && !m_resultTimer)
            m_resultTimer = ZQCloudSpeechTimer::timerWithTimeInterval(
                m_configuration->processTimeoutInterval(), this,
                [this](ZQCloudSpeechTimer&) { processTimeout(); }, false);
    }
    if (m_handler)
        m_handler();
}

void ZQCloudSpeechEvaluator::sendDebugEvent(const QString& key, QVariantMap information) {
    if (!m_debugHandler)
        return;
    // The map is this method's own copy, so adding the track id leaves the caller's data
    // unchanged.
    information.insert(QStringLiteral("trackId"), m_configuration ? m_configuration->trackId() : QString());
    m_debugHandler(key, information);
}
