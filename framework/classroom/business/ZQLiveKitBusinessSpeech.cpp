/*
 * Runs speech evaluations for the page, one pending request at a time. A start event mutes the
 * teacher, prepares the options and the evaluator on first use, and records the request before
 * starting. The evaluator's status callback then drives the rest: success sends the result and
 * clears the request, while other statuses are only forwarded. The pending event and its
 * information are the state shared between start and callback, so they are set and cleared
 * together. The last two methods belong to ZQLiveKitBusiness and link its event routing to this
 * extension.
 */
#include "ZQLiveKitBusinessSpeech.h"

#include "ZQLiveKitBusiness.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "speech/evaluator/ZQCloudSpeechEvaluator.h"
#include "web/events/native/speech/ZQJSEvaluaCallBackEvent.h"
#include "web/events/native/speech/ZQJSVoiceEvaluaEvent.h"

#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLiveSpeech, "tandeo.classroom.speech")

namespace {

// The remote stream kind that carries a user's audio.
constexpr qint64 AudioStream = 2;
constexpr qint64 ReadChunkSize = 1024;

} // namespace

ZQLiveKitBusinessSpeech::ZQLiveKitBusinessSpeech(ZQLiveKitBusiness& business, ZQUserManager& user,
                                                 ZQLiveKitSpeechServices services)
    : m_business(business)
    , m_user(user)
    , m_services(std::move(services)) {}

// Defaulted here and not in the header, where ZQCloudSpeechEvaluator is only forward declared: the
// unique_ptr needs the complete type to delete it.
ZQLiveKitBusinessSpeech::~ZQLiveKitBusinessSpeech() = default;

void ZQLiveKitBusinessSpeech::handleVoiceEvalua(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!event)
        return;
    if (event->actionCategory() == ZQJSVoiceEvaluaEvent::Start)
        evaluatorStartBy(event);
    else
        evaluatorStop();
}

// Does nothing on the teacher's own machine, or while the adapter, the room information or its
// teacher is not there. Both directions look the teacher up afresh, so nothing is remembered
// between mute and unmute.
void ZQLiveKitBusinessSpeech::muteTeacher(bool mute) {
    if (m_user.isTeacher())
        return;
    const std::optional<ZQRoomInfo>& room = m_business.roomInfo();
    ZQBaseLiveKit* liveKit = m_business.zqLiveKit();
    if (!liveKit || !room || !room->teacher())
        return;
    liveKit->muteRemoteStream(AudioStream, room->teacher()->userid, mute);
}

void ZQLiveKitBusinessSpeech::evaluatorStartBy(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event) {
    muteTeacher(true);
    // Must come before the dereference below, since it is what fills m_speechOptions and creates
    // the evaluator.
    evaluatorReady();
    // A reference to the stored options, not a copy: what a request sets stays there until the
    // next start overwrites it, while wantsAudioPath and audioFormat keep the values from
    // evaluatorOptionsReady.
    ZQCloudSpeechOptions& options = *m_speechOptions;
    options.refText = event->refText;
    options.evalMode = event->evalMode;
    options.rank = event->rank;
    options.textMode = event->textMode;
    options.maxRecordDuration = float(event->receiveTimeout);
    options.vadSensivity = event->vadSensivity;
    options.vadDuration = event->minTime;
    options.vadEnable = event->openVad;

    // The request becomes the pending one before the start, whose first status
    // change already names it; a start the evaluator refuses (a recording or
    // an upload still running) leaves the earlier request pending, so that its
    // result reaches the page under its own question.
    std::shared_ptr<ZQJSVoiceEvaluaEvent> earlierEvent = std::exchange(m_evaluaEvent, event);
    // An empty map, not an empty optional, marks a request that has no result yet; the old value
    // is kept for the rollback below.
    std::optional<QVariantMap> earlierInfo = std::exchange(m_evaluaInfo, QVariantMap());
    if (!m_speechEvaluator->start(options)) {
        m_evaluaEvent = std::move(earlierEvent);
        m_evaluaInfo = std::move(earlierInfo);
    }
}

void ZQLiveKitBusinessSpeech::evaluatorStop() {
    // Only a running recording is stopped. The pending request is left in place, because the
    // result that follows still needs it to address its answer.
    if (m_speechEvaluator && m_speechEvaluator->status() == ZQCloudSpeechEvaluator::Recording)
        m_speechEvaluator->stop();
    muteTeacher(false);
}

// Creates options and evaluator separately, each once. The app id and the user id are read only
// when the evaluator is made, so a later change of user does not reach an existing one.
void ZQLiveKitBusinessSpeech::evaluatorReady() {
    if (!m_speechOptions)
        evaluatorOptionsReady();
    if (m_speechEvaluator)
        return;
    auto configuration = std::make_shared<ZQCloudSpeechConfiguration>(m_services.deviceId);
    configuration->setAppId(ZQCloudSpeechConfiguration::configuredAppId());
    configuration->setUserId(QString::number(m_user.userId()));
    QPointer<ZQLiveKitBusiness> business(&m_business);
    m_speechEvaluator = ZQCloudSpeechEvaluator::evaluatorWithConfiguration(
        std::move(configuration),
        [this, business] {
            // The callback holds a plain this, so it first asks whether the business that owns
            // this object still exists before it touches a member.
            if (business)
                handleEvaluatorStatus();
        },
        m_services.reporters);
    // The microphone and the log handlers are attached once, before the first start can use them;
    // later starts reuse them.
    m_speechEvaluator->setMicrophone(m_services.microphone);
    m_speechEvaluator->setUploadHandler([](const QString& scoreId, const QString& audioUrl) {
        qCInfo(lcLiveSpeech).noquote()
            << QStringLiteral("[M] Upload call back: %1=========%2").arg(scoreId, audioUrl);
    });
    m_speechEvaluator->setVadHandler(
        [](qint32 state) { qCInfo(lcLiveSpeech).noquote() << QStringLiteral(">>>>>>>>>>>>%1").arg(state); });
    m_speechEvaluator->setDebugHandler([](const QString& key, const QVariantMap& information) {
        qCInfo(lcLiveSpeech).noquote() << QStringLiteral("[M] >>>>>>>>>>%1>>>>>>>>>>").arg(key);
        qCInfo(lcLiveSpeech).noquote() << QStringLiteral("[M] type >>>>>>>>>>%1")
                                              .arg(information.value(QStringLiteral("type")).toString());
        qCInfo(lcLiveSpeech).noquote() << "[M] >>>>>>>>>>" << information;
    });
}

// Base values for the first start. Sensitivity, duration and vadEnable are replaced from each
// request before the evaluator sees them.
void ZQLiveKitBusinessSpeech::evaluatorOptionsReady() {
    ZQCloudSpeechOptions options;
    options.wantsAudioPath = true;
    options.vadSensivity = 3.0f;
    options.vadDuration = 5.0f;
    options.audioFormat = 0;
    options.vadEnable = true;
    m_speechOptions = std::move(options);
}

// Success goes out as one message carrying both code and result, so it skips resportStatus;
// otherwise the page would hear of the same success twice.
void ZQLiveKitBusinessSpeech::handleEvaluatorStatus() {
    const ZQCloudSpeechEvaluator::Status status = m_speechEvaluator->status();
    if (status == ZQCloudSpeechEvaluator::Succeeded) {
        m_evaluaInfo = QVariantMap{{QStringLiteral("code"), qint64(status)},
                                   {QStringLiteral("result"), m_speechEvaluator->results()}};
        reportResult();
        return;
    }
    resportStatus(status);
}

void ZQLiveKitBusinessSpeech::reportResult() {
    // Both parts are needed to build the answer; the cleanup below runs even if nothing could be
    // sent.
    if (m_evaluaEvent && m_evaluaInfo) {
        auto event = ZQJSEvaluaCallBackEvent::statusReport(
            m_evaluaInfo->value(QStringLiteral("code")).toLongLong(), *m_evaluaEvent);
        event->result = QJsonObject::fromVariantMap(m_evaluaInfo->value(QStringLiteral("result")).toMap());
        if (const std::shared_ptr<ZQJSEventCenter> center = m_business.jsCenter())
            center->sendJSEvent(event);
    }
    // With the request gone, later status changes find no event in resportStatus and send nothing
    // to the page.
    m_evaluaEvent.reset();
    m_evaluaInfo.reset();
    muteTeacher(false);
}

void ZQLiveKitBusinessSpeech::resportStatus(qint64 status) {
    if (!m_evaluaEvent)
        return;
    if (const std::shared_ptr<ZQJSEventCenter> center = m_business.jsCenter())
        center->sendJSEvent(ZQJSEvaluaCallBackEvent::statusReport(status, *m_evaluaEvent));
}

// Neither creates the evaluator nor starts an evaluation, so without an earlier start it returns
// at once.
void ZQLiveKitBusinessSpeech::readFileToEvaluator() {
    if (!m_speechEvaluator)
        return;
    QFile file(QStringLiteral(":/tandeo/speech/I-know-the-place-very-well.wav"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLiveSpeech) << "the bundled recording cannot be read";
        return;
    }
    // A file of 2500 bytes is written as chunks of 1024, 1024 and 452 bytes; stop follows only
    // after the last one, to close the input.
    while (!file.atEnd())
        m_speechEvaluator->writeAudio(file.read(ReadChunkSize));
    file.close();
    m_speechEvaluator->stop();
}

void ZQLiveKitBusiness::routeSpeechEvents(ZQJSEventRoutes<ZQLiveKitBusiness>& routes) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_speech)
        routes.on<ZQJSVoiceEvaluaEvent>(&ZQLiveKitBusiness::handleZQJSVoiceEvaluaEvent);
}

// Checks m_speech again, so a direct call without the extension does nothing.
void ZQLiveKitBusiness::handleZQJSVoiceEvaluaEvent(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_speech)
        m_speech->handleVoiceEvalua(event);
}
