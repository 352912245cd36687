/*
 * Creates a kit detector from the configuration's init text and feeds it audio between start and
 * stop. After construction the kit is used only under the lock, and m_started decides whether a
 * buffer reaches it. The buffer that brings the kit to state 2 stops the detector from inside
 * process, so another start is needed before more audio is taken.
 */
#include "ZQVoiceActivityDetector.h"

#include "platform/vad/ZQVadKit.h"

#include <QMutexLocker>
#include <climits>

ZQVoiceActivityDetector::ZQVoiceActivityDetector(const ZQVadConfiguration& configuration)
    : m_configuration(configuration) {
    if (const std::optional<QString> init = m_configuration.jsonStringForInit())
        m_kit = chivox_vad_new(init->toUtf8().constData());
}

ZQVoiceActivityDetector::~ZQVoiceActivityDetector() {
    QMutexLocker locker(&m_lock);
    chivox_vad_delete(m_kit);
}

void ZQVoiceActivityDetector::start() {
    QMutexLocker locker(&m_lock);
    if (!m_kit || m_started)
        return;
    m_started = true;
    const std::optional<QString> text = m_configuration.jsonStringForStart();
    chivox_vad_start(m_kit, text ? text->toUtf8().constData() : nullptr);
}

void ZQVoiceActivityDetector::stop() {
    QMutexLocker locker(&m_lock);
    stopLocked();
}

void ZQVoiceActivityDetector::stopLocked() {
    if (!m_kit || !m_started)
        return;
    m_started = false;
    chivox_vad_stop(m_kit);
}

bool ZQVoiceActivityDetector::isStarted() const {
    QMutexLocker locker(&m_lock);
    return m_started;
}

int ZQVoiceActivityDetector::process(const char* bytes, qsizetype size) {
    QMutexLocker locker(&m_lock);
    if (!m_kit || !m_started)
        return -1;
    // The kit takes an int length, so a longer buffer is refused before the cast could change its
    // size.
    if (size > INT_MAX || chivox_vad_feed(m_kit, bytes, int(size)) != 0)
        return -1;
    const int state = chivox_vad_state(m_kit);
    // Read before the stop below, so the buffer that ends the speech still updates it; 4567 from
    // the kit becomes 45.
    if (m_enableSoundIntensity)
        m_soundIntensity = int(double(chivox_vad_sound_intensity(m_kit)) / 100.0);
    if (state == 2) {
        stopLocked();
        return 2;
    }
    return state;
}
