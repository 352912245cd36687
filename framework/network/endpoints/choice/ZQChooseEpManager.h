#pragma once

#include "ZQChooseEpContext.h"
#include "ZQChooseEpTimings.h"

#include <QObject>
#include <QPointer>
#include <cfloat>
#include <functional>
#include <memory>

class ZQQosSink;
class ZQRequestManager;
class ZQRoleSource;
class ZQRoomSignalTask;

// The endpoint choice of the classroom being served: polls the room's signal
// node, runs one choice for the endpoint-list URL it names (a new one when
// the line changes) and condenses everything into one result code for the
// handler of whoever started it last. One classroom at a time; main thread only.
class ZQChooseEpManager : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(ZQChooseEpManager*)>;

    // The result codes (contextType). There is no code 5.
    enum ContextType : quint64 {
        NothingToReport = 0,
        LineRequestFailed = 1,
        EpListRequestFailed = 2,
        EpChoiceFailed = 3,
        RePingFailed = 4,
        EpChosen = 6,
        RePingSucceeded = 7,
    };

    // Idle until started. Requests go through the sender, pings through the
    // pinger, records to the QoS sink; the role picks which list goes first.
    ZQChooseEpManager(ZQRequestManager& sender, const ZQRoleSource& role, std::shared_ptr<ZQPinger> pinger,
                      ZQQosSink& qos, ZQChooseEpTimings timings = {}, QObject* parent = nullptr);
    ~ZQChooseEpManager() override;

    // The program's manager.
    static ZQChooseEpManager& sharedInstance();

    // Serves the room for the handler, dropping whatever ran before.
    void startWithRoomId(const QString& roomId, Handler handler);
    // Starts over for the same room, now for this handler.
    void reStartHandler(Handler handler);
    // Ends the choice and forgets the handler.
    void stop();

    QString currentRoomId() const { return m_currentRoomId; }
    quint64 contextType() const { return m_contextType; }
    // The chosen endpoint and its delay for codes 6 and 7; "" and DBL_MAX otherwise.
    QString bestEp() const { return m_bestEp; }
    double bestEpTime() const { return m_bestEpTime; }
    qint64 nodeType() const { return m_nodeType; }
    QString nodeUrl() const { return m_nodeUrl; }

    ZQRoomSignalTask* roomSignalTask() const { return m_roomSignalTask; }
    ZQChooseEpContext* epContext() const { return m_epContext; }

private:
    void haveEnterStart();
    void retset();
    void onCallChooseLineRequest(ZQRoomSignalTask* task);
    void onCallChooseEpContext(ZQChooseEpContext* context);
    void otherErrorEnd();
    void callHandler();
    void dropContext();

    ZQRequestManager& m_sender;
    const ZQRoleSource& m_role;
    std::shared_ptr<ZQPinger> m_pinger;
    ZQQosSink& m_qos;
    ZQChooseEpTimings m_timings;

    QString m_currentRoomId;
    Handler m_handler;
    QPointer<ZQRoomSignalTask> m_roomSignalTask;
    QPointer<ZQChooseEpContext> m_epContext;
    QString m_nodeUrl;
    qint64 m_nodeType = 0;
    quint64 m_contextType = NothingToReport;
    QString m_bestEp;
    double m_bestEpTime = DBL_MAX;
};
