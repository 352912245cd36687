#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <memory>

class QNetworkReply;
class ZQPinger;

// The platform's media endpoints as its discovery address lists them, each
// pinged: {"pingEp": [{"ip", "result": "%.2fms", "flag"}] sorted by reply time,
// "epBestResult": the fastest address that answered}; "pingEp" is the empty
// text when the list cannot be had. No component runs it.
class ZQPreClassTestPingTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int RequestTimeoutMs = 15000;
    static constexpr int PingTimeoutMs = 2000;

    ZQPreClassTestPingTask(std::shared_ptr<ZQPinger> pinger, QUrl discovery = configuredDiscovery(),
                           int timeoutMs = DefaultTimeoutMs, int requestTimeoutMs = RequestTimeoutMs,
                           QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQPreClassTestPingTask() override;

    // The discovery address of the settings.
    static QUrl configuredDiscovery();
    // The entries sorted by their reply time, and the first that answered.
    static QVariantMap resultFor(QList<QVariantMap> entries);

protected:
    void startTest() override;
    QVariantMap failureResult() const override;
    void stopTest() override;

private:
    void onList(QNetworkReply* reply);

    std::shared_ptr<ZQPinger> m_pinger;
    QUrl m_discovery;
    int m_requestTimeoutMs;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QPointer<QObject> m_pings;
    QList<QVariantMap> m_entries;
    qsizetype m_pending = 0;
};
