#pragma once

#include "ZQChooseEpTimings.h"
#include "network/ping/ZQPinger.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cfloat>
#include <functional>
#include <memory>

class ZQPutEpRequestTask;
class ZQQosSink;
class ZQRequestManager;
class ZQRoleSource;

// The endpoint choice for one endpoint-list URL of a room: fetches the lists,
// pings them, reports the chosen endpoint to the platform and re-pings it,
// choosing again after repeated bad re-pings. The owner's handler is called
// for every state worth telling. Main thread only.
class ZQChooseEpContext : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQChooseEpContext*)>;

    enum State : quint64 {
        Created = 0,
        Working = 1,       // list fetch or the first list ping under way
        EpChosen = 2,      // a sweep chose an endpoint
        RePingValid = 3,   // the last re-ping was fast enough
        EpListFailed = 4,  // the list fetch gave no usable list
        ChooseFailed = 5,  // a sweep found no endpoint
        RePingInvalid = 6, // the last re-ping failed or was too slow
    };

    // Starts at once. Requests go through the sender, pings through the
    // pinger, records to the QoS sink; the role picks which list goes first.
    ZQChooseEpContext(QString epListUrl, QString roomId, Handler handler, ZQRequestManager& sender,
                      const ZQRoleSource& role, std::shared_ptr<ZQPinger> pinger, ZQQosSink& qos,
                      ZQChooseEpTimings timings = {}, QObject* parent = nullptr);
    ~ZQChooseEpContext() override;

    void start();
    // Forgets the handler and ends the pings; nothing is called any more. The
    // list fetch ends with the context.
    void stop();
    // The handler's current call is a report.
    bool needReport() const { return m_isReport; }

    // Called at every signal poll that keeps this list URL: an answered list
    // fetch that gave no usable list is asked again.
    void retryUnusableList();

    quint64 state() const { return m_state; }
    QString epListUrl() const { return m_epListUrl; }
    QString roomId() const { return m_roomId; }
    QStringList epList() const { return m_epList; }
    QStringList optionList() const { return m_optionList; }
    QString bestEp() const { return m_bestEp; }
    double bestEpTime() const { return m_bestEpTime; }
    bool success() const { return m_success; }

    ZQEplistRequestTask* epListRequestTask() const { return m_epListRequestTask; }
    ZQEpListPingTask* epListPingTask() const { return m_epListPingTask; }
    ZQEpSinglePingTask* epSinglePingTask() const { return m_epSinglePingTask; }

private:
    void reStart();
    void runEplistRequest();
    void runChooseBestEp();
    void putEpBestUpLoad();
    void runSinglePingEp();
    void onCallEplistRequest(ZQEplistRequestTask* task);
    void onCallChooseBestEpArray(ZQEpListPingTask* task);
    void onCallSinglePingEp(ZQEpSinglePingTask* task);
    void callHandler();
    void dropListPing();
    void dropSinglePing();

    QString m_epListUrl;
    QString m_roomId;
    Handler m_handler;
    ZQRequestManager& m_sender;
    const ZQRoleSource& m_role;
    std::shared_ptr<ZQPinger> m_pinger;
    ZQQosSink& m_qos;
    ZQChooseEpTimings m_timings;

    quint64 m_state = Created;
    QStringList m_epList;
    QStringList m_optionList;
    QString m_bestEp;
    double m_bestEpTime = DBL_MAX;
    bool m_success = false;
    bool m_isReport = false;
    bool m_stopped = false;

    QPointer<ZQEplistRequestTask> m_epListRequestTask;
    QPointer<ZQEpListPingTask> m_epListPingTask;
    QPointer<ZQEpSinglePingTask> m_epSinglePingTask;
    std::unique_ptr<ZQPutEpRequestTask> m_putEpTask;
};
