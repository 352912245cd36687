/*
 * Handles what surrounds a classroom visit: the local courseware server, the native window, the
 * web page states, the probes and the line check. The navigation policy calls in here through its
 * host interface, asking makeState for a web page's state or showNativeRoom for a native window.
 * One native window is remembered at a time, and its dismissal clears it and records the return.
 * That return stays noted until weakUpgradeChecked resets it.
 */
#include "ZQMainWebViewController.h"

#include "ZQMainWebServices.h"
#include "cache/server/ZQLocalWebServerManager.h"
#include "classroom/states/ZQPageStates.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/threading/ZQMainThread.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcContainer)

// What the container does for the classrooms: the local server, the native
// classroom window, the page states, the probes and the line check.

void ZQMainWebViewController::startHttpServer() {
    m_context.localServer.start();
}

void ZQMainWebViewController::configStartHttpServer() {
    if (!m_context.localServer.isRunning()) {
        startHttpServer();
        return;
    }
    // mathViewController() gives null once the window's widget is destroyed, so the raw controller
    // pointer is not used after that.
    if (ZQMathViewController* window = mathViewController())
        window->addHttpServerScript(true);
}

// Only the window's script goes; the server itself keeps running.
void ZQMainWebViewController::configStopHttpServer() {
    if (ZQMathViewController* window = mathViewController())
        window->addHttpServerScript(false);
}

// The event passed in is itself changed: its own name and timestamp are overwritten before it is
// sent.
void ZQMainWebViewController::outOfClassroomToRefreshWithJSBridgeEvent(const ZQJSBridgeEventPtr& event) {
    if (!event) {
        refresh();
        return;
    }
    // The bridge is held weakly, so a block that runs after the browser is gone sends nothing.
    QPointer<ZQWebViewJavascriptBridge> bridge(m_bridge);
    ZQMainThread::run([bridge, event] {
        event->eventName = QStringLiteral("outOfTheClassroom");
        event->timestamp = double(QDateTime::currentMSecsSinceEpoch());
        event->encodeParams();
        // No reply function: the page is told, not asked.
        if (bridge)
            bridge->callHandler(event->eventName, event->params);
    });
}

void ZQMainWebViewController::userBackFromNativeClassroom(const QString& classroomId) {
    m_isBackFromNativeRoom = true;
    m_policy.setCurrentClassroomID(classroomId);
}

// Ends the "back from classroom" condition as a whole. Both flags and the id go together, so no id
// is left behind once isBackFromClassroom() is false.
void ZQMainWebViewController::weakUpgradeChecked() {
    m_isBackFromWebRoom = false;
    m_isBackFromNativeRoom = false;
    m_policy.setCurrentClassroomID(QString());
}

void ZQMainWebViewController::outsidePollingRun() {
    // Must come first: m_view is null until the browser has been built, and the service is handed
    // that pointer.
    ensureViewLoaded();
    m_context.services.outsidePollingRun(m_view);
}

void ZQMainWebViewController::insidePollingRun() {
    ensureViewLoaded();
    m_context.services.insidePollingRun(m_view);
}

void ZQMainWebViewController::checkDNSStatus(DnsCallback callback) {
    // Drops the earlier result, so switchLineIfNeed cannot act on it while the new check is
    // running.
    m_indexOfBestLine = -1;
    m_policy.setUserRefresh(true);
    const qint64 line = m_context.route.currentLine();
    // The first call creates the check and keeps its restart function; later calls only restart it
    // with the line in use now.
    if (m_dnsRestart) {
        m_dnsRestart(line);
        return;
    }
    QPointer<ZQMainWebViewController> self(this);
    // The diagnostics keep this function: later checks report to the first callback.
    m_dnsRestart = m_context.services.makeDnsCheck(m_context.user.isTeacher(), line,
                                                   [self, callback](qint64 advice, qint64 bestLine) {
                                                       if (!self)
                                                           return;
                                                       // Stored before the callback runs, so the callback
                                                       // may call switchLineIfNeed at once.
                                                       self->m_indexOfBestLine = bestLine;
                                                       if (callback)
                                                           callback(self->adviseString(advice), bestLine);
                                                   });
}

// Code 2, for example, looks up "Tips_Line_Advice_2", while 3 has no case and gives an empty text.
QString ZQMainWebViewController::adviseString(qint64 code) const {
    // The role's tip table holds one advice per code of the line check.
    switch (code) {
    case 1:
    case 2:
    case 4:
        return ZQLocalize::localizeTips(m_context.user, QStringLiteral("Tips_Line_Advice_%1").arg(code));
    default:
        return QString();
    }
}

bool ZQMainWebViewController::switchLineIfNeed() {
    if (m_indexOfBestLine < 0)
        return false;
    m_context.route.switchRoute(quint64(m_indexOfBestLine));
    m_indexOfBestLine = -1;
    return true;
}

// The event is recorded through the top state, so nothing is sent while there is none, as after
// the policy has opened a native classroom.
void ZQMainWebViewController::onTraceTime() {
    ZQBaseState* state = m_policy.topState();
    if (!state)
        return;
    QString networkType = ZQDeviceInfo::networkType();
    if (networkType.isEmpty())
        networkType = QStringLiteral("UNKOWN");
    state->recordQoSEvent(QStringLiteral("REALTIME_SYSTEM_TRACE"),
                          {{QStringLiteral("network_type"), networkType},
                           {QStringLiteral("extra"),
                            QVariantMap{{QStringLiteral("lineNumber"), m_context.route.currentLine()}}}});
}

void ZQMainWebViewController::showNativeRoom(const QString& url) {
    stopOutsideProbe();
    ZQMathViewController* controller = makeMathViewController(url);
    if (!controller)
        return;
    // The window may be dismissed after this container is destroyed, hence the weak pointer in the
    // block.
    QPointer<ZQMainWebViewController> self(this);
    controller->setDismissBlock([self](const QString& classroomId) {
        if (self)
            self->nativeClassroomDismissed(classroomId);
    });
    if (m_mathWidget)
        m_mathWidget->show();
}

ZQMathViewController* ZQMainWebViewController::makeMathViewController(const QString& url) {
    ZQMathViewController* controller = m_mathFactory ? m_mathFactory(url) : nullptr;
    if (!controller) {
        qCWarning(lcContainer) << "no native classroom window is made for classroom pages";
        return nullptr;
    }
    // The two are set as a pair: the controller is a plain pointer, and the guarded widget pointer
    // tells whether it may still be used.
    m_mathController = controller;
    m_mathWidget = controller->widget();
    return controller;
}

// Forgets the window without deleting it. From here hasNativeClassroom() is false, so the policy
// can open another one.
void ZQMainWebViewController::nativeClassroomDismissed(const QString& classroomId) {
    m_mathController = nullptr;
    m_mathWidget = nullptr;
    userBackFromNativeClassroom(classroomId);
}

void ZQMainWebViewController::startOutsideProbe() {
    m_context.services.startOutsideProbe(m_view);
}

void ZQMainWebViewController::stopOutsideProbe() {
    m_context.services.stopOutsideProbe();
}

ZQStateContext ZQMainWebViewController::stateContext() const {
    return {m_context.qos, m_context.notifications, m_context.preClassTest};
}

// Builds the state that the policy then owns. The result can be null, since makeItTestState makes
// none unless a subclass overrides it, and callers have to allow for that. Only the classroom
// state is told whether the page is being reloaded.
std::unique_ptr<ZQBaseState> ZQMainWebViewController::makeState(ZQStateKind kind, const QString& url,
                                                                bool isReload) {
    const ZQStateContext states = stateContext();
    switch (kind) {
    case ZQStateKind::StudentHome:
        return std::make_unique<ZQStudentHomeState>(url, m_view, m_bridge, states,
                                                    m_context.classroom.deviceTest);
    case ZQStateKind::ClassPreTest:
        return std::make_unique<ZQClassPreTestState>(url, m_view, m_bridge, states);
    case ZQStateKind::ClassRoom: {
        auto state =
            std::make_unique<ZQClassRoomState>(url, m_view, m_bridge, states, m_context.classroom, isReload);
        // The state keeps no ownership of the container. The policy that holds the state is a
        // member of this container, so the state goes away with it.
        state->setController(this);
        return state;
    }
    case ZQStateKind::ItTest:
        return makeItTestState(url);
    case ZQStateKind::Base:
        break;
    }
    return std::make_unique<ZQBaseState>(url, m_view, m_bridge, states);
}
