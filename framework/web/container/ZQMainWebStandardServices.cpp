/*
 * Builds the callbacks through which one container drives its room probes, line diagnostics and
 * QoS records. The probes belong to a helper object that is a child of the container and share one
 * browser adapter, made at the first use. Entering a room stops the outside probe before the
 * inside one starts, and leaving does the reverse. The probe callbacks hold the helper weakly, so
 * one called after the container has gone does nothing.
 */
#include "ZQMainWebStandardServices.h"

#include "ZQMainWebViewController.h"
#include "classroom/states/ZQBaseState.h"
#include "session/ZQUserManager.h"
#include "network/diagnostics/ZQDNSTool.h"
#include "network/qos/ZQQoSManager.h"
#include "network/qos/ZQQosRecorder.h"
#include "network/time/ZQTimeNow.h"
#include "network/watch/ZQGlobalPing.h"
#include "network/route/ZQSwitchRoute.h"
#include "web/polling/ZQRoomMvpHelper.h"

#include <QJsonObject>
#include <QPointer>

namespace ZQMainWebStandardServices {
namespace {

// The probes of one container's browser: the outside-room probe lives with the
// container, the in-room probe is made on first use and dropped on leaving.
class ContainerProbes : public QObject {
public:
    explicit ContainerProbes(ZQMainWebViewController* container) : QObject(container), m_container(container) {}

    void startOutside() {
        if (!m_outside)
            m_outside = new ZQRoomOutsideMvpHelper(browser(), nullptr, &ZQSwitchRoute::sharedInstance(), this);
        m_outside->start();
    }
    void stopOutside() {
        if (m_outside)
            m_outside->stop();
    }
    void outsideRun() {
        if (m_inside) {
            m_inside->stop();
            // Deleting the probe clears the QPointer, so the next insideRun makes a new one.
            delete m_inside;
        }
        startOutside();
    }
    void insideRun() {
        // The outside probe is only stopped, not deleted; startOutside starts the same object
        // again on leaving.
        stopOutside();
        if (!m_inside)
            m_inside = new ZQRoomInsideMvpHelper(browser(), nullptr, &ZQSwitchRoute::sharedInstance(), this);
        m_inside->start();
    }

private:
    ZQMvpBrowser* browser() {
        if (!m_browser) {
            // A probe may be asked for before the container was first shown, when it has no view
            // yet.
            m_container->ensureViewLoaded();
            m_browser = new ZQWebEngineMvpBrowser(m_container->webView());
            m_browser->setParent(this);
        }
        return m_browser;
    }

    ZQMainWebViewController* m_container;
    QPointer<ZQMvpBrowser> m_browser;
    QPointer<ZQRoomOutsideMvpHelper> m_outside;
    QPointer<ZQRoomInsideMvpHelper> m_inside;
};

} // namespace

void installQosRecorders() {
    // The initialiser of a static local runs once in the process, so later calls change nothing.
    static const bool installed = [] {
        ZQQosRecorder::installRecorders();
        // The base page state's records are application records.
        ZQBaseState::setQosRecorder([](const QString& subEvent, const QVariantMap& params) {
            ZQQosRecorder::recordQoSEvent(subEvent, QJsonObject::fromVariantMap(params));
        });
        return true;
    }();
    Q_UNUSED(installed)
}

ZQMainWebServices make(ZQMainWebViewController* container) {
    auto* probes = new ContainerProbes(container);
    QPointer<ContainerProbes> weak(probes);
    // Turns a method of the helper into a callback without arguments; the weak pointer is tested
    // at each call, not when the callback is made.
    auto withProbes = [weak](void (ContainerProbes::*action)()) {
        return [weak, action] {
            if (weak)
                (weak->*action)();
        };
    };

    ZQMainWebServices services;
    services.startOutsideProbe = withProbes(&ContainerProbes::startOutside);
    services.stopOutsideProbe = withProbes(&ContainerProbes::stopOutside);
    services.outsidePollingRun = withProbes(&ContainerProbes::outsideRun);
    services.insidePollingRun = withProbes(&ContainerProbes::insideRun);

    QPointer<ZQMainWebViewController> owner(container);
    services.makeDnsCheck = [owner](bool teacher, qint64 line, ZQMainWebServices::DnsFinished finished) {
        ZQDNSTool* tool = teacher ? ZQDNSTool::initForTeacher(line, {}, std::move(finished), owner.data())
                                  : ZQDNSTool::initForStudent(line, {}, std::move(finished), owner.data());
        QPointer<ZQDNSTool> weakTool(tool);
        // The restart function does not keep the tool alive: once the tool is deleted, a restart
        // is ignored.
        return ZQMainWebServices::DnsRestart([weakTool](qint64 nextLine) {
            if (weakTool)
                weakTool->restartWithURL(nextLine);
        });
    };
    services.recordAppQos = [](const QString& subEvent, const QVariantMap& params) {
        ZQQosRecorder::recordQoSEvent(subEvent, QJsonObject::fromVariantMap(params));
    };
    services.ensureQosManager = [] { ZQQoSManager::sharedInstance(); };
    services.ensureProcessObjects = [] {
        installQosRecorders();
        ZQUserManager::sharedManager();
        ZQGlobalPing::sharedInstance();
        ZQTimeNow::shareInstance();
    };
    return services;
}

} // namespace ZQMainWebStandardServices
