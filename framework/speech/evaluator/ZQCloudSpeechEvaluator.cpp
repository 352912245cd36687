#include "ZQCloudSpeechEvaluator.h"

std::unique_ptr<ZQCloudSpeechEvaluator>
ZQCloudSpeechEvaluator::evaluatorWithConfiguration(std::shared_ptr<ZQCloudSpeechConfiguration> configuration,
                                                   Handler handler,
                                                   QPointer<ZQCloudSpeechReporterHolder> reporters) {
    return std::make_unique<ZQCloudSpeechEvaluator>(std::move(configuration), std::move(handler),
                                                    std::move(reporters));
}

ZQCloudSpeechEvaluator::ZQCloudSpeechEvaluator(std::shared_ptr<ZQCloudSpeechConfiguration> configuration,
                                               Handler handler,
                                               QPointer<ZQCloudSpeechReporterHolder> reporters)
    : m_configuration(std::move(configuration))
    , m_reporters(std::move(reporters))
    , m_handler(std::move(handler)) {}

ZQCloudSpeechEvaluator::~ZQCloudSpeechEvaluator() {
    if (m_reporters)
        m_reporters->destroyInstance();
}

void ZQCloudSpeechEvaluator::close() {
    if (m_status == Closed)
        return;
    setStatus(Closed);
    sendDebugEvent(DebugClosed);
}

void ZQCloudSpeechEvaluator::interrupted() {
    if (m_status != Recording)
        return;
    setStatus(Interrupted);
    sendDebugEvent(DebugInterrupted);
}

void ZQCloudSpeechEvaluator::setStatus(Status status) {
    m_status = status;
    if (m_handler)
        m_handler();
}

void ZQCloudSpeechEvaluator::sendDebugEvent(const QString& key, QVariantMap information) {
    if (!m_debugHandler)
        return;
    information.insert(QStringLiteral("trackId"), m_configuration ? m_configuration->trackId() : QString());
    m_debugHandler(key, information);
}
