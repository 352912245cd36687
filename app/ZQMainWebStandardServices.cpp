/*
 * Runs the room probes and the line diagnostics of the main web container. Both probes are made on
 * first use and share one browser adapter. outsidePollingRun and insidePollingRun switch between
 * them, each ending the other probe first, while startOutsideProbe alone leaves an inside probe
 * running. The adapter and probes are held through QPointer, so one that has been deleted reads as
 * null and is made again when needed.
 */
#include "ZQMainWebStandardServices.h"

#include "network/diagnostics/ZQDNSTool.h"
#include "network/qos/ZQQoSManager.h"
#include "web/polling/ZQRoomMvpHelper.h"

ZQMainWebStandardServices::ZQMainWebStandardServices(ZQPollingManager& polling, ZQSwitchRoute& route,
                                                     const ZQUserManager& user,
                                                     std::shared_ptr<ZQPinger> pinger,
                                                     ZQQoSManagerHolder& qos, QObject* parent)
    : QObject(parent)
    , m_polling(polling)
    , m_route(route)
    , m_user(user)
    , m_pinger(std::move(pinger))
    , m_qos(qos) {}

ZQMvpBrowser* ZQMainWebStandardServices::browserFor(QWebEngineView* view) {
    // The view of the first call serves both probes; another view passed later is ignored while
    // the adapter lives.
    if (!m_browser) {
        m_browser = new ZQWebEngineMvpBrowser(view);
        m_browser->setParent(this);
    }
    return m_browser;
}

void ZQMainWebStandardServices::startOutsideProbe(QWebEngineView* browser) {
    if (!m_outside)
        m_outside = new ZQRoomOutsideMvpHelper(browserFor(browser), m_polling, m_route, m_user, this);
    m_outside->start();
}

void ZQMainWebStandardServices::stopOutsideProbe() {
    if (m_outside)
        m_outside->stop();
}

void ZQMainWebStandardServices::outsidePollingRun(QWebEngineView* browser) {
    if (m_inside) {
        m_inside->stop();
        // Deleting turns m_inside null, so the next inside run starts with a new helper. The
        // outside helper is only stopped and is used again.
        delete m_inside;
    }
    startOutsideProbe(browser);
}

void ZQMainWebStandardServices::insidePollingRun(QWebEngineView* browser) {
    stopOutsideProbe();
    if (!m_inside)
        m_inside = new ZQRoomInsideMvpHelper(browserFor(browser), m_polling, m_route, m_user, this);
    m_inside->start();
}

ZQMainWebServices::DnsRestart ZQMainWebStandardServices::makeDnsCheck(bool teacher, qint64 line,
                                                                      DnsFinished finished) {
    ZQDNSTool::Environment environment{ZQDNSHosts::configured(), m_pinger, ZQWatchDog()};
    ZQDNSTool* tool =
        teacher ? ZQDNSTool::initForTeacher(line, {}, std::move(finished), std::move(environment), this)
                : ZQDNSTool::initForStudent(line, {}, std::move(finished), std::move(environment), this);
    // The returned function may outlive the tool; calling it then does nothing.
    QPointer<ZQDNSTool> weakTool(tool);
    return [weakTool](qint64 nextLine) {
        if (weakTool)
            weakTool->restartWithURL(nextLine);
    };
}

void ZQMainWebStandardServices::ensureQosManager() {
    m_qos.manager();
}
