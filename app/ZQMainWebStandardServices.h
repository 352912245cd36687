#pragma once

#include "web/container/ZQMainWebServices.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ZQMvpBrowser;
class ZQPinger;
class ZQPollingManager;
class ZQQoSManagerHolder;
class ZQRoomInsideMvpHelper;
class ZQRoomOutsideMvpHelper;
class ZQSwitchRoute;
class ZQUserManager;

// The main web container's services as the program runs them: the room
// probes on the container's browser, the line diagnostics and the start of
// the QoS manager. What they make lives with this object.
class ZQMainWebStandardServices : public QObject, public ZQMainWebServices {
    Q_OBJECT
public:
    ZQMainWebStandardServices(ZQPollingManager& polling, ZQSwitchRoute& route, const ZQUserManager& user,
                              std::shared_ptr<ZQPinger> pinger, ZQQoSManagerHolder& qos,
                              QObject* parent = nullptr);

    void startOutsideProbe(QWebEngineView* browser) override;
    void stopOutsideProbe() override;
    void outsidePollingRun(QWebEngineView* browser) override;
    void insidePollingRun(QWebEngineView* browser) override;
    DnsRestart makeDnsCheck(bool teacher, qint64 line, DnsFinished finished) override;
    void ensureQosManager() override;

private:
    // The probes' view of the container's browser, made once.
    ZQMvpBrowser* browserFor(QWebEngineView* view);

    ZQPollingManager& m_polling;
    ZQSwitchRoute& m_route;
    const ZQUserManager& m_user;
    std::shared_ptr<ZQPinger> m_pinger;
    ZQQoSManagerHolder& m_qos;
    QPointer<ZQMvpBrowser> m_browser;
    QPointer<ZQRoomOutsideMvpHelper> m_outside;
    QPointer<ZQRoomInsideMvpHelper> m_inside;
};
