#pragma once

#include "speech/capture/ZQCloudAudioSession.h"
#include "speech/evaluator/ZQCloudSpeechConfiguration.h"
#include "speech/evaluator/ZQCloudSpeechOptions.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

class ZQCloudSpeechEvaluator;
class ZQCloudSpeechReporterHolder;
class ZQJSVoiceEvaluaEvent;
class ZQLiveKitBusiness;
class ZQUserManager;

// What the live business needs to score the student's speech.
struct ZQLiveKitSpeechServices {
    // The process's speech reporters; may go first.
    QPointer<ZQCloudSpeechReporterHolder> reporters;
    // The machine's speech device id, for a user without an id.
    ZQCloudSpeechConfiguration::DeviceId deviceId;
    // Where the recordings come from.
    ZQCloudAudioSession::DeviceFactory microphone = ZQCloudAudioSession::defaultMicrophone();
};

// The live business's speech scoring: the page's "voiceEvalua" starts or stops
// one evaluation, the teacher's audio is silenced on a student's machine while
// the student speaks, every status change goes back to the page as
// "voiceEvaluaCallBack" and the result with code 7. One evaluator serves the
// business's whole class. Main thread only.
class ZQLiveKitBusinessSpeech {
public:
    // The business owns the extension.
    ZQLiveKitBusinessSpeech(ZQLiveKitBusiness& business, ZQUserManager& user,
                            ZQLiveKitSpeechServices services);
    ~ZQLiveKitBusinessSpeech();
    ZQLiveKitBusinessSpeech(const ZQLiveKitBusinessSpeech&) = delete;
    ZQLiveKitBusinessSpeech& operator=(const ZQLiveKitBusinessSpeech&) = delete;

    // "start" begins an evaluation, anything else stops it.
    void handleVoiceEvalua(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event);
    void evaluatorStartBy(const std::shared_ptr<ZQJSVoiceEvaluaEvent>& event);
    // Ends a running recording (its result still reaches the page) and gives
    // the teacher's audio back.
    void evaluatorStop();
    // Plays the bundled recording into the evaluator as handed-in audio, then stops it.
    void readFileToEvaluator();

    // Made on the first start.
    ZQCloudSpeechEvaluator* speechEvaluator() const { return m_speechEvaluator.get(); }
    const std::optional<ZQCloudSpeechOptions>& speechOptions() const { return m_speechOptions; }
    // The request being served, none when none is pending.
    const std::shared_ptr<ZQJSVoiceEvaluaEvent>& evaluaEvent() const { return m_evaluaEvent; }

private:
    void muteTeacher(bool mute);
    void evaluatorReady();
    void evaluatorOptionsReady();
    void handleEvaluatorStatus();
    void reportResult();
    void resportStatus(qint64 status);

    ZQLiveKitBusiness& m_business;
    ZQUserManager& m_user;
    ZQLiveKitSpeechServices m_services;
    std::shared_ptr<ZQJSVoiceEvaluaEvent> m_evaluaEvent;
    std::optional<QVariantMap> m_evaluaInfo;
    std::optional<ZQCloudSpeechOptions> m_speechOptions;
    std::unique_ptr<ZQCloudSpeechEvaluator> m_speechEvaluator;
};
