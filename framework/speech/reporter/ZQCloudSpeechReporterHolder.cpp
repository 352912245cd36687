/*
 * Creates a reporter on demand and retires it on request. Retiring clears the current pointer
 * first, so a new reporter can start while the old one drains its queue.
 */
#include "ZQCloudSpeechReporterHolder.h"

#include "ZQCloudSpeechReporter.h"
#include "platform/threading/ZQThreadCheck.h"

ZQCloudSpeechReporterHolder::ZQCloudSpeechReporterHolder(Factory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory)) {}

ZQCloudSpeechReporterHolder::~ZQCloudSpeechReporterHolder() = default;

ZQCloudSpeechReporter& ZQCloudSpeechReporterHolder::sharedInstance() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_current) {
        m_current = m_factory();
        // The holder becomes the owner and stays so after retirement, so a reporter still draining
        // is deleted with it.
        m_current->setParent(this);
    }
    return *m_current;
}

void ZQCloudSpeechReporterHolder::destroyInstance() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQCloudSpeechReporter* retired = m_current;
    m_current = nullptr;
    if (!retired)
        return;
    // Recordings already queued are still uploaded and saved; the reporter
    // goes once its queue is empty.
    if (!retired->isUploading()) {
        retired->deleteLater();
        return;
    }
    // isUploading stays true until just before queueDrained, so the signal is still to come and
    // the deletion cannot be missed.
    connect(retired, &ZQCloudSpeechReporter::queueDrained, retired, &QObject::deleteLater);
}
