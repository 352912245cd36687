/*
 * Owns the main window's content and replaces it as a whole. The first load and each route-switch
 * notification both lead to a reset, which builds new services and a new container, releases the
 * old pair and installs the new one. Released objects are deleted by the event loop, and a list of
 * guarded pointers lets the destructor delete those still waiting. The menu items carry tags and
 * hand their clicks to the tool.
 */
#include "ZQWindowController.h"

#include "ZQAppServices.h"
#include "ZQAppTool.h"
#include "ZQMainWebStandardServices.h"
#include "ZQWebRootViewController.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "ui/ZQStringHelpers.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

ZQWindowController::ZQWindowController(ZQAppServices& app, ZQAppTool& tool, ZQScreenAreaSource screenArea,
                                       QWidget* parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_tool(tool)
    , m_screenArea(std::move(screenArea)) {
    m_app.notifications.addObserver(
        QLatin1String(ZQNotificationNames::SwitchRoute), this,
        [this](const ZQNotification& notification) { onSwitchRouteNotification(notification.object); });
    buildMenus();
    windowDidLoad();
}

// The observer goes first, so no route switch can build new content during the teardown. The
// current content then joins the released list, which is deleted here in order because the event
// loop may not run again. Objects already deleted read as null, and deleting null does nothing.
ZQWindowController::~ZQWindowController() {
    m_app.notifications.removeObserver(this);
    releaseContent();
    for (const QPointer<QObject>& object : std::as_const(m_released))
        delete object.data();
}

// An area of 1920 by 1050 gives 1400 by 1050, and one of 1080 by 1900 gives 1080 by 810. A square
// area takes the second branch: 1000 by 1000 gives 1000 by 750.
QSize ZQWindowController::contentSizeFor(const QSize& area) {
    const int width = area.width();
    const int height = area.height();
    if (width > height)
        return QSize(qRound(height * 4.0 / 3.0), height);
    return QSize(width, qRound(width * 0.75));
}

void ZQWindowController::windowDidLoad() {
    const ZQScreenArea area = m_screenArea(this);
    const QSize content = contentSizeFor(area.contentRect().size());
    ZQScreenArea::resizeAndCentre(this, content, area);
    resetWebRootViewController(QRect(QPoint(0, 0), content), QString());
}

QString ZQWindowController::rootUrl() const {
    return m_app.settings.value(QLatin1String(ZQSettings::StartPage));
}

ZQWebRootViewController* ZQWindowController::webRootViewController() const {
    return qobject_cast<ZQWebRootViewController*>(centralWidget());
}

void ZQWindowController::bringToFront() {
    // Clears only the minimised bit, so a maximised or full-screen window comes back as such.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void ZQWindowController::resetWebRootViewController(const QRect& frame, const QString& url) {
    const QString start = url.isEmpty() ? rootUrl() : url;
    auto* services = new ZQMainWebStandardServices(m_app.polling, m_app.route, m_app.user, m_app.pinger,
                                                   m_app.qosManager, this);
    const ZQMainWebContext context{m_app.user,     m_app.route,      m_app.notifications, m_app.qos,
                                   m_app.settings, *services,        m_app.preClassTest,  m_app.classRoom,
                                   m_app.webData,  m_app.localServer};
    const ZQMacWebContext desktop{m_app.classroom,    m_app.location,  m_app.sender,
                                  m_app.userDefaults, m_app.workspace, m_screenArea};
    auto* root = new ZQWebRootViewController(start, context, desktop, m_app.crashCollection,
                                             m_app.browserProfile.get());
    root->setGeometry(frame);
    root->setMathViewControllerFactory(m_app.nativeClassroom.windowFactory());
    // Must run before m_services is assigned, or it would release the new services and lose track
    // of the old ones. It also empties the central place before the new content moves in.
    releaseContent();
    m_services = services;
    setCentralWidget(root);
}

void ZQWindowController::releaseContent() {
    // The content may be the one asking for its own replacement (its line
    // check, its logout): it and its services go once that call has returned,
    // the content first.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
        // Once taken out, the content no longer has the window as its parent, so this list is what
        // lets the destructor reach it if the deferred deletion has not run.
        m_released << old;
    }
    if (m_services) {
        m_services->deleteLater();
        m_released << m_services.data();
    }
    // Contents deleted since the last call read as null here; dropping them keeps the list from
    // growing with each switch.
    m_released.removeAll(nullptr);
}

// The new content takes over the old one's geometry. A notification without a URL gives an empty
// text, which the reset turns into the start page.
void ZQWindowController::onSwitchRouteNotification(const QVariant& homeUrl) {
    const QWidget* content = centralWidget();
    resetWebRootViewController(content ? content->geometry() : QRect(), homeUrl.toString());
}

void ZQWindowController::buildMenus() {
    const ZQRoleSource& role = m_app.user;
    // The framework finds this menu by its title: it is never translated.
    m_toolMenu = menuBar()->addMenu(QStringLiteral("Line switching"));
    for (int line = 1; line <= 4; ++line) {
        QAction* item =
            m_toolMenu->addAction(ZQLocalize::localizeCommon(role, QStringLiteral("Menu_Line_%1").arg(line)));
        ZQAppTool::setTag(item, line);
        item->setCheckable(true);
        connect(item, &QAction::triggered, &m_tool, [this, item] { m_tool.switchRoute(item); });
    }
    QAction* reset = m_toolMenu->addAction(ZQLocalize::localizeCommon(role, QStringLiteral("Menu_Reset")));
    ZQAppTool::setTag(reset, ZQAppTool::ResetTag);
    connect(reset, &QAction::triggered, &m_tool, [this, reset] { m_tool.switchRoute(reset); });
    // Passes the current line as a tag, in the numbering the items above were given.
    ZQAppTool::resetStateByTag(int(m_app.route.currentLine()), m_toolMenu);
}

void ZQWindowController::addLessonAudioMenu() {
    if (m_lessonAudioItem)
        return;
    const ZQRoleSource& role = m_app.user;
    // Kept out of the tool menu, whose marking pass would unmark it.
    QMenu* audio = menuBar()->addMenu(ZQLocalize::localizeCommon(role, QStringLiteral("Menu_Lesson_Audio")));
    m_lessonAudioItem =
        audio->addAction(ZQLocalize::localizeCommon(role, QStringLiteral("Menu_Lesson_Audio_Local")));
    m_lessonAudioItem->setCheckable(true);
    // Setting the mark in code does not emit triggered, so showing the stored choice does not
    // switch anything.
    m_lessonAudioItem->setChecked(m_app.audioPlaySwitch.isPlayLocationFile());
    connect(m_lessonAudioItem, &QAction::triggered, &m_tool,
            [this] { m_tool.switchAudioPlayOnlineAndOffline(m_lessonAudioItem); });
}

void ZQWindowController::closeEvent(QCloseEvent* event) {
    auto* content = qobject_cast<ZQMacWebViewController*>(centralWidget());
    if (!content || !content->closeWindowIfNeeded()) {
        event->ignore();
        return;
    }
    // Closing does not by itself destroy a widget, so the content is released here and need not
    // wait for the window's destructor.
    releaseContent();
    event->accept();
}
