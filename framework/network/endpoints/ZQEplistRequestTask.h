#pragma once

#include "platform/threading/ZQTimer.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class ZQQosSink;
class ZQRequestManager;
class ZQRequestTask;

// Fetches the room's endpoint lists, asking again after each failure until an
// answer comes. Ends when its owner deletes it.
class ZQEplistRequestTask : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQEplistRequestTask*)>;

    // Without a pause, a platform that fails at once would be asked again and
    // again in a tight loop.
    static constexpr int RetryDelayMs = 6000;

    // Sends the first request at once, through the sender; its network
    // records go to the QoS sink; the pause runs on the timers.
    ZQEplistRequestTask(QString epListUrl, Handler handler, ZQRequestManager& sender, ZQQosSink& qos,
                        QObject* parent = nullptr, int retryDelayMs = RetryDelayMs,
                        ZQTimerSource& timers = ZQTimerSource::system());

    QString epListUrl() const { return m_epListUrl; }
    // The "CN" list.
    QStringList epList() const { return m_epList; }
    // The "FGN" list.
    QStringList optionList() const { return m_optionList; }
    quint64 errCount() const { return m_errCount; }
    bool isFirstSucEd() const { return m_isFirstSucEd; }

    bool isValid() const { return !m_epList.isEmpty(); }
    // Neither a request nor the retry after a failure is pending: the last
    // request was answered.
    bool isIdle() const { return !m_inFlight && !m_retryTimer.isActive(); }
    // Asks once more when idle, for an owner whose answer held no usable list;
    // does nothing while a request or its retry is pending.
    void requestAgain();
    // The third failure before any success.
    bool needReport() const { return m_errCount == 3 && !m_isFirstSucEd; }

private:
    void requestStart();
    void onCallRequest(const QVariant& result, bool failed);
    void endMethod();

    QString m_epListUrl;
    Handler m_handler;
    ZQRequestManager& m_sender;
    ZQQosSink& m_qos;
    const int m_retryDelayMs;
    ZQTimer m_retryTimer;
    QPointer<ZQRequestTask> m_request;
    bool m_inFlight = false;
    QStringList m_epList;
    QStringList m_optionList;
    quint64 m_errCount = 0;
    bool m_isFirstSucEd = false;
};
