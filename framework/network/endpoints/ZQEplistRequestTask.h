#pragma once

#include "ZQEpQos.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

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

    // Sends the first request at once.
    ZQEplistRequestTask(QString epListUrl, Handler handler, QObject* parent = nullptr,
                        int retryDelayMs = RetryDelayMs, ZQRequestManager* sender = nullptr);

    QString epListUrl() const { return m_epListUrl; }
    // The "CN" list.
    QStringList epList() const { return m_epList; }
    // The "FGN" list.
    QStringList optionList() const { return m_optionList; }
    quint64 errCount() const { return m_errCount; }
    bool isFirstSucEd() const { return m_isFirstSucEd; }

    bool isValid() const { return !m_epList.isEmpty(); }
    // The third failure before any success.
    bool needReport() const { return m_errCount == 3 && !m_isFirstSucEd; }

    void setQosRecorder(ZQEpQosRecorder recorder) { m_qosRecorder = std::move(recorder); }

private:
    void requestStart();
    void onCallRequest(const QVariant& result, bool failed);
    void endMethod();

    QString m_epListUrl;
    Handler m_handler;
    ZQRequestManager* m_sender;
    QTimer m_retryTimer;
    QPointer<ZQRequestTask> m_request;
    QStringList m_epList;
    QStringList m_optionList;
    quint64 m_errCount = 0;
    bool m_isFirstSucEd = false;
    ZQEpQosRecorder m_qosRecorder;
};
