#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QPointer>
#include <QString>
#include <memory>

class ZQPinger;

// Whether the courseware host answers a ping, and how fast: {"pptCheck":
// "true" or "false", "pptDelay": "%ldms"} of the mean reply time in whole
// milliseconds (0 for an address without a host or a host that never answers).
class ZQPreClassTestPPTTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;
    // How long the ping tool waits for each answer.
    static constexpr int PingTimeoutMs = 2000;

    ZQPreClassTestPPTTask(QString pptUrl, std::shared_ptr<ZQPinger> pinger, int timeoutMs = DefaultTimeoutMs,
                          QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    static std::shared_ptr<ZQPreClassTestPPTTask>
    taskWithPPTUrl(const QString& pptUrl, std::shared_ptr<ZQPinger> pinger, int timeoutMs = DefaultTimeoutMs,
                   ZQTimerSource& timers = ZQTimerSource::system());

    QString pptUrl() const { return m_pptUrl; }

    static QVariantMap resultFor(qint64 delayMs);

protected:
    void startTest() override;
    QVariantMap failureResult() const override { return resultFor(0); }
    void stopTest() override;

private:
    QString m_pptUrl;
    std::shared_ptr<ZQPinger> m_pinger;
    // The running ping's context: deleting it ends the ping tool.
    QPointer<QObject> m_ping;
};
