#pragma once

#include "ZQVadConfiguration.h"

#include <QRecursiveMutex>
#include <atomic>

struct ZQVadKitHandle;

// Drives one kit detector through one recording at a time. `process` runs on
// the thread that delivers the audio, `start` and `stop` on the capture's
// caller's thread; one recursive lock keeps them apart, so that a stop never
// overlaps the feeding of a buffer. A detector whose kit refused the
// configuration (no tuning file, say) is inert: it never starts and every
// buffer gives -1.
class ZQVoiceActivityDetector {
public:
    explicit ZQVoiceActivityDetector(const ZQVadConfiguration& configuration);
    ~ZQVoiceActivityDetector();
    ZQVoiceActivityDetector(const ZQVoiceActivityDetector&) = delete;
    ZQVoiceActivityDetector& operator=(const ZQVoiceActivityDetector&) = delete;

    const ZQVadConfiguration& configuration() const { return m_configuration; }

    void start();
    void stop();
    bool isStarted() const;

    // Feeds one buffer and gives the kit's state: -1 without a kit detector,
    // when not started or when the kit refuses the buffer (no bytes, an odd
    // count); 2 once, at the buffer that ends the speech, which also stops the
    // detector.
    int process(const char* bytes, qsizetype size);

    int soundIntensity() const { return m_soundIntensity; }
    bool enableSoundIntensity() const { return m_enableSoundIntensity; }
    void setEnableSoundIntensity(bool enable) { m_enableSoundIntensity = enable; }

private:
    void stopLocked();

    const ZQVadConfiguration m_configuration;
    mutable QRecursiveMutex m_lock;
    ZQVadKitHandle* m_kit = nullptr;
    bool m_started = false;
    std::atomic<int> m_soundIntensity{0};
    std::atomic<bool> m_enableSoundIntensity{false};
};
