#pragma once

#include "http/ZQRequestError.h"
#include "network/signal/ZQChooseLineRequest.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class ZQQosSink;
class ZQRequestManager;
class ZQRoomSignalModel;

// Asks the signal node for a room on a steady pace for as long as it lives,
// keeps the last answers, tells line and engine changes between the two most
// recent answered polls, counts failed polls and records the network records
// about the service. The owner's handler is called after every poll outcome.
// Main thread only.
class ZQRoomSignalTask : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQRoomSignalTask*)>;

    static constexpr int IntervalMs = 6000;
    // Engine kinds.
    static constexpr quint64 OtherSdk = 1;
    static constexpr quint64 TencentSdk = 2;

    // Sends the first poll at once, through the sender; records go to the QoS
    // sink. Each poll may wait `requestTimeoutMs` for its answer.
    ZQRoomSignalTask(QString roomId, Handler handler, ZQRequestManager& sender, ZQQosSink& qos,
                     int intervalMs = IntervalMs, QObject* parent = nullptr,
                     int requestTimeoutMs = ZQChooseLineRequest::TimeoutMs,
                     ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQRoomSignalTask() override;

    // Ends the polling for good and forgets the handler; an answer still out is
    // dropped. The line types and the node URL are cleared, the rest stays.
    void stop();

    QString roomId() const { return m_roomId; }
    quint64 errCount() const { return m_errCount; }
    bool isFirstSucEd() const { return m_isFirstSucEd; }
    QString nodeUrlString() const { return m_nodeUrlString; }
    qint64 currentLineType() const { return m_currentLineType; }
    qint64 lastLineType() const { return m_lastLineType; }
    qint64 curModifyTime() const { return m_curModifyTime; }
    qint64 lastModifyTime() const { return m_lastModifyTime; }
    quint64 curSdkType() const { return m_curSdkType; }
    quint64 lastSdkType() const { return m_lastSdkType; }

    // A node URL is known.
    bool isValid() const { return !m_nodeUrlString.isEmpty(); }
    // The two most recent answered polls name different lines or assignment times.
    bool hasLineChange() const;
    bool hasLiveSdkChange() const { return m_lastSdkType != m_curSdkType; }
    // The third failed poll before any poll brought a node URL.
    bool needReport() const { return m_errCount == 3 && !m_isFirstSucEd; }

    bool pollInFlight() const { return m_inFlight; }
    bool timerActive() const { return m_lineTimer.isActive(); }

private:
    void timerStart();
    void lineTimerStop();
    void requestStart();
    void onCallRequest(const QVariant& result, const std::optional<ZQRequestError>& error);
    void onCallChooseLine(const ZQRoomSignalModel* model);
    void endMethod();
    void judgeQosNetworkStatus();

    QString m_roomId;
    Handler m_handler;
    ZQRequestManager& m_sender;
    ZQQosSink& m_qos;
    const int m_requestTimeoutMs;
    const int m_intervalMs;
    ZQTimer m_lineTimer;
    bool m_inFlight = false;
    bool m_stopped = false;
    quint64 m_errCount = 0;
    bool m_isFirstSucEd = false;
    QString m_nodeUrlString;
    qint64 m_currentLineType = 0;
    qint64 m_lastLineType = 0;
    qint64 m_curModifyTime = 0;
    qint64 m_lastModifyTime = 0;
    quint64 m_curSdkType = OtherSdk;
    quint64 m_lastSdkType = OtherSdk;
};
