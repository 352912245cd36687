#pragma once

#include "ZQMemorySecretStore.h"
#include "ZQSecretStore.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QString>

// The desktop's secret service (through QtKeychain), with the plain-text
// fallback off. When there is no secret service, the secrets stay in memory
// for the run, a log line says so, and they are written nowhere. A service
// that is only slow is asked again by every later call; meanwhile the run's
// own copy answers reads.
class ZQKeychainSecretStore : public ZQSecretStore {
public:
    static constexpr int DefaultReadTimeoutMs = 3000;

    explicit ZQKeychainSecretStore(QString service, int readTimeoutMs = DefaultReadTimeoutMs,
                                   ZQTimerSource& timers = ZQTimerSource::system());

    // Waits for the service's answer, at most the read time-out; without an
    // answer in time, the run's own copy answers.
    std::optional<QString> read(const QString& account) override;
    // Writing and removing do not wait; a failure is logged.
    void write(const QString& account, const QString& secret) override;
    // Waits at most the read time-out. A secret held in memory only, for want
    // of a secret service or of its answer in time, counts as not kept.
    bool writeAndWait(const QString& account, const QString& secret) override;
    void remove(const QString& account) override;

    // There is no secret service: secrets are held in memory only.
    bool isInMemoryOnly() const { return m_inMemoryOnly; }

private:
    void useMemory(const QString& reason);
    void noAnswerInTime(const char* call) const;

    QString m_service;
    int m_readTimeoutMs;
    ZQTimerSource& m_timers;
    bool m_inMemoryOnly = false;
    ZQMemorySecretStore m_memory;
    // What answers of running jobs are delivered to; they are dropped once the store is gone.
    QObject m_jobContext;
};
