/*
 * Adds the desktop side to the main web container: window sizes per page, class reminders,
 * permission prompts, links opened outside and answers to the page's test events. Page events
 * registered in registerCommonEvent arrive at the handlers, which answer the same event object, at
 * once or when a task ends. Navigations set the window's shape through scaleForUrl, and each
 * change of size is passed on to the reminder so that its alert can follow. Closing the window is
 * decided by the current page state unless an exit is forced.
 */
#include "ZQMacWebViewController.h"

#include "classroom/context/ZQClassroomContext.h"
#include "classroom/states/ZQPageStates.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/preclass/ZQSysInfoCollect.h"
#include "network/preclass/tasks/ZQPreClassTestBrandwidthTask.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/desktop/ZQWorkspace.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/container/ZQJSBigScaleListEvent.h"
#include "web/events/container/ZQJSIMEvent.h"
#include "web/events/container/ZQTrItTestEvent.h"
#include "web/events/container/ZQTrNetworkSpeedEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineView>
#include <charconv>
#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "tandeo.desktop")

// Characters a URL may hold as they are: letters, digits, the reserved and
// unreserved marks, '%' of an escape and '#' of a fragment.
bool isUrlCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating null of its text, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr(";/?:@&=+$,-_.!~*'()%#", c) != nullptr;
}

} // namespace

ZQMacWebViewController::ZQMacWebViewController(const QString& rootUrl, Role role,
                                               const ZQMainWebContext& context,
                                               const ZQMacWebContext& desktop, QWebEngineProfile* profile,
                                               QWidget* parent)
    : ZQMainWebViewController(rootUrl, context, profile, parent)
    , m_desktop(desktop)
    , m_reminder(*this, desktop.sender, context.user, desktop.userDefaults, desktop.reminderTimes, {}, this) {
    // Only a teacher starts with a list of wide pages. For others it stays empty until the page
    // sends one, and their pages outside the classroom get 4:3.
    if (role == Role::Teacher) {
        context.user.teacherOnTheWay();
        m_scaleArray = teacherScaleArray();
    }
    context.notifications.addObserver(QLatin1String(ZQNotificationNames::MacToolReset), this,
                                      [this](const ZQNotification&) { onMacToolResetNotification(); });
}

ZQMacWebViewController::~ZQMacWebViewController() {
    // Taken off first, so no notification can call into a container that is being destroyed.
    context().notifications.removeObserver(this);
    m_reminder.stop();
}

// These are matched anywhere in the path, not just at its end, so the bare "home" also covers
// paths without an extension.
QStringList ZQMacWebViewController::teacherScaleArray() {
    return {QStringLiteral("home.html"),
            QStringLiteral("class.html"),
            QStringLiteral("academy.html"),
            QStringLiteral("teamfeedback.html"),
            QStringLiteral("usercenter.html"),
            QStringLiteral("timeslot.html"),
            QStringLiteral("home"),
            QStringLiteral("referral.html")};
}

void ZQMacWebViewController::viewDidLoad() {
    if (context().user.isTeacher())
        m_reminder.checkTimeslots();
}

void ZQMacWebViewController::registerCommonEvent() {
    // The base class registers its own events first; those below come on top.
    ZQMainWebViewController::registerCommonEvent();
    // The callbacks are held by the event registry, so each tests this guarded pointer before it
    // touches the container.
    QPointer<ZQMacWebViewController> self(this);
    registerJSEvent(ZQJSEventClass::of<ZQTrItTestEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        if (self)
            self->handleTrItTestEvent(event);
    });
    registerJSEvent(ZQJSEventClass::of<ZQTrNetworkSpeedEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        if (self)
            self->handleTrNetworkSpeedEvent(event);
    });
    registerJSEvent(ZQJSEventClass::of<ZQJSIMEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        if (self)
            self->handleIMEvent(static_cast<const ZQJSIMEvent&>(*event));
    });
    registerJSEvent(ZQJSEventClass::of<ZQJSBigScaleListEvent>(), [self](const ZQJSBridgeEventPtr& event) {
        // The page's list replaces the old one as a whole. An event without a list empties it, and
        // pages outside the classroom then get 4:3.
        if (self)
            self->m_scaleArray =
                static_cast<const ZQJSBigScaleListEvent&>(*event).urlSuffixs.value_or(QStringList());
    });
}

void ZQMacWebViewController::scaleForUrl(const QUrl& url) {
    // The query is tested before the path: "/home.html" gives 16:9, but with "classroom" anywhere
    // in its query it gives the whole content area.
    if (url.query().contains(QLatin1String("classroom"))) {
        adjustWindowFrameForClassRoom();
        return;
    }
    const QString path = url.path();
    for (const QString& suffix : std::as_const(m_scaleArray)) {
        if (path.contains(suffix)) {
            adjustWindowFrameWithRadio(16.0 / 9.0);
            return;
        }
    }
    adjustWindowFrameWithRadio(4.0 / 3.0);
}

void ZQMacWebViewController::adjustWindowFrameWithRadio(double ratio) {
    QWidget* frame = window();
    const ZQScreenArea area = m_desktop.screenArea(frame);
    const QSize content = area.contentRect().size();
    // Keeps the window from being pulled beyond the screen's content area, and shrinks it at once
    // if it is larger.
    frame->setMaximumSize(content);
    ZQScreenArea::resizeAndCentre(frame, ZQScreenArea::fitRatio(content, ratio, area.visibleFrame.width()),
                                  area);
    m_reminder.adjustAlertIfNeed();
}

// Returns the size asked for, which need not be the one the window system settles on.
QSize ZQMacWebViewController::adjustWindowFrameForClassRoom() {
    QWidget* frame = window();
    const ZQScreenArea area = m_desktop.screenArea(frame);
    const QSize content = area.contentRect().size();
    ZQScreenArea::resizeAndCentre(frame, content, area);
    m_reminder.adjustAlertIfNeed();
    return content;
}

void ZQMacWebViewController::resizeEvent(QResizeEvent* event) {
    ZQMainWebViewController::resizeEvent(event);
    // The window system may settle a requested size later than asked.
    m_reminder.adjustAlertIfNeed();
}

QString ZQMacWebViewController::permissionMessage(const ZQRoleSource& role, bool cameraMissing,
                                                  bool microphoneMissing) {
    if (!cameraMissing && !microphoneMissing)
        return QString();
    // Two missing devices share one message, so the user is asked once and not twice.
    const char* key = cameraMissing && microphoneMissing ? "Tips_Permission_Camera_Microphone"
                      : cameraMissing                    ? "Tips_Permission_Camera"
                                                         : "Tips_Permission_Microphone";
    return ZQLocalize::localizeTips(role, QLatin1String(key));
}

void ZQMacWebViewController::confirmPermissonOf(bool cameraMissing, bool microphoneMissing) {
    const QString message = permissionMessage(context().user, cameraMissing, microphoneMissing);
    if (message.isEmpty())
        return;
    // open() returns at once instead of waiting for an answer, so the box is made on the heap and
    // deletes itself when closed.
    auto* alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(message);
    QPushButton* open =
        alert->addButton(ZQLocalize::localizeTips(context().user, QStringLiteral("Tips_Permission_OK")),
                         QMessageBox::AcceptRole);
    alert->addButton(ZQLocalize::localizeTips(context().user, QStringLiteral("Tips_Permission_Cancel")),
                     QMessageBox::RejectRole);
    QPointer<ZQMacWebViewController> self(this);
    connect(open, &QPushButton::clicked, this, [self] {
        if (self)
            self->showPrivacy();
    });
    alert->open();
}

// Without a web login the script is empty, so no login cookie is written from a token that is not
// in use.
QString ZQMacWebViewController::injectCookieScript() const {
    const ZQUserManager& user = context().user;
    if (!user.isWebLogin())
        return QString();
    return ZQBrowserSetup::loginCookieScript(user.isTeacher(), user.authToken());
}

void ZQMacWebViewController::showPrivacy() {
    m_desktop.workspace.openPrivacySettings();
}

void ZQMacWebViewController::resetRouteIfNeed() {
    context().route.resetRoute();
}

// A reset notification ends the login the way a logout in the program does.
void ZQMacWebViewController::onMacToolResetNotification() {
    activeLogout(nullptr);
}

void ZQMacWebViewController::openOutside(const QUrl& link, const char* browser) {
    if (!ZQWorkspace::isWebLink(link)) {
        // What a page asks to open may be anything: only the refusal is logged.
        qCWarning(lcDesktop) << "a page asked to open a link that is no web link outside; ignored";
        return;
    }
    // The named browser is tried first; when the workspace reports failure, the link goes out
    // without naming one.
    if (!m_desktop.workspace.openURLWithApplication(link, QLatin1String(browser)))
        m_desktop.workspace.openURL(link);
}

void ZQMacWebViewController::openBrowser(const QString& url) {
    // Strict parsing gives an invalid URL for malformed text instead of a repaired one.
    openOutside(QUrl(url, QUrl::StrictMode), ZQWorkspace::Safari);
}

// Escapes the UTF-8 bytes that a URL may not hold: "a b" becomes "a%20b", and "é", the bytes C3
// A9, becomes "%C3%A9". A '%' is kept, so text that is already escaped is not escaped twice; a
// stray '%' without two hex digits then fails the strict parsing.
QUrl ZQMacWebViewController::imUrl(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray escaped;
    for (const char c : text.toUtf8()) {
        if (isUrlCharacter(c)) {
            escaped.append(c);
        } else {
            escaped.append('%');
            escaped.append(hex[(uchar(c) >> 4) & 0xF]);
            escaped.append(hex[uchar(c) & 0xF]);
        }
    }
    return QUrl::fromEncoded(escaped, QUrl::StrictMode);
}

void ZQMacWebViewController::handleIMEvent(const ZQJSIMEvent& event) {
    openOutside(imUrl(event.url), ZQWorkspace::Chrome);
}

void ZQMacWebViewController::handleTrItTestEvent(const ZQJSBridgeEventPtr& event) {
    QJsonObject answer =
        QJsonObject::fromVariantMap(ZQSysInfoCollect::runForTRTest(m_desktop.classroom, m_desktop.location));
    // Inserted after the system information, so on an equal key the value gathered here wins.
    for (const auto& [key, value] : m_desktop.classroom.gatherLiveKitInfo())
        answer.insert(key, value);
    ZQJSEventAnswer::answer(*event, answer);
}

double ZQMacWebViewController::networkSpeedNumber(const QString& speed) {
    // The leading number of the text, as a page reading the text would take it.
    const QByteArray text = speed.trimmed().toLatin1();
    // Stays 0 when the text does not start with a number or the number does not fit a float, since
    // from_chars then leaves it alone.
    float value = 0;
    const char* begin = text.constData();
    // from_chars takes no leading '+', so it is stepped over. Text after the number is ignored:
    // "12.34MB/s" gives 12.34.
    std::from_chars(begin + (text.startsWith('+') ? 1 : 0), begin + text.size(), value);
    // The single-precision value by its shortest decimal form, so "12.34" stays 12.34.
    char shortest[32] = {};
    // to_chars writes no terminating null; the last byte is kept free for the one strtod needs. A
    // direct conversion of the float to double would give 12.3400001… in place of 12.34.
    const auto written = std::to_chars(shortest, shortest + sizeof(shortest) - 1, value);
    *written.ptr = '\0';
    return std::strtod(shortest, nullptr);
}

void ZQMacWebViewController::handleTrNetworkSpeedEvent(const ZQJSBridgeEventPtr& event) {
    const ZQPreClassTestContext& test = context().preClassTest;
    const ZQPreClassTestTimes& times = test.times;
    // Each event starts a task of its own. The container is its parent, so a test still running
    // goes with the container.
    auto* task =
        new ZQPreClassTestBrandwidthTask(ZQPreClassTestBrandwidthTask::Files::configured(), times.bandwidthMs,
                                         times.requestTimeoutMs, times.speedSampleTickMs, this, test.timers);
    QPointer<ZQPreClassTestBrandwidthTask> weakTask(task);
    // The event is captured by its shared pointer, which keeps it alive until the measurement ends
    // and the answer is sent.
    task->startTrTestWithCompletion([weakTask, event] {
        if (!weakTask)
            return;
        const QString speed = weakTask->resultInfoDict().value(QStringLiteral("speed")).toString();
        ZQJSEventAnswer::answer(*event,
                                QJsonObject{{QStringLiteral("networkSpeed"), networkSpeedNumber(speed)}});
        // Deferred, since this runs inside the task's own completion call.
        weakTask->deleteLater();
    });
}

void ZQMacWebViewController::exitApplication() {
    // Set before close(), so that closeWindowIfNeeded says yes even in a classroom if the closing
    // asks it.
    m_closeTandeoByForce = true;
    window()->close();
}

bool ZQMacWebViewController::closeWindowIfNeeded() {
    if (m_closeTandeoByForce)
        return true;
    ZQBaseState* state = topState();
    if (!state || !state->isClassroom())
        return true;
    // The classroom state takes over the request, and the window stays open for now. A missing
    // state or any other page lets it close.
    state->windowCloseAction();
    return false;
}

std::unique_ptr<ZQBaseState> ZQMacWebViewController::makeItTestState(const QString& url) {
    // May give null, as makeState allows for the device test, so a caller has to check the result.
    return ZQStudentItTestState::makeForRole(context().user.isTeacher(), url, webView(), jsBridge(),
                                             stateContext(), context().classroom.deviceTest);
}

void ZQMacWebViewController::showMacMindFlash(const QString& url) {
    presentTrainingPanel(url);
}

void ZQMacWebViewController::webViewWillLoadUrl(const QUrl& url) {
    m_reminder.webViewWillLoadUrl(url);
}

void ZQMacWebViewController::showCheckAlertWithStartTime(double startTimeMs) {
    m_reminder.showPrompt(startTimeMs);
}
