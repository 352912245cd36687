#pragma once

#include "ui/ZQScreenArea.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <memory>

class ZQAppServices;
class ZQAppTool;
class ZQMainWebStandardServices;
class ZQWebRootViewController;

// The main window: 4:3 within the screen's visible area and centred, with
// the student top container on the start page as its content, the tool menu
// ("Line switching": lines 1 to 4 and reset) and, once added, the lesson-audio
// item. A line
// switch or a route reset replaces the whole content. On Linux the menu bar
// lies inside the window, so the window's content counts it in.
class ZQWindowController : public QMainWindow {
    Q_OBJECT
public:
    ZQWindowController(ZQAppServices& app, ZQAppTool& tool,
                       ZQScreenAreaSource screenArea = ZQScreenArea::standard, QWidget* parent = nullptr);
    ~ZQWindowController() override;

    // The content size for the visible content area: as high as it on a
    // landscape area, as wide as it otherwise, always 4:3.
    static QSize contentSizeFor(const QSize& area);

    // Sizes and centres the window and builds the first content.
    void windowDidLoad();
    // A new content on the URL (the start page when empty), in place of the old.
    void resetWebRootViewController(const QRect& frame, const QString& url);
    // The start page.
    QString rootUrl() const;

    ZQWebRootViewController* webRootViewController() const;
    // Shows the window, restored when minimised, above the others and active.
    void bringToFront();
    QMenu* toolMenu() const { return m_toolMenu; }

    // Adds the lesson-audio menu, once. Its title is the first text of the
    // window in Chinese: finding and loading a font for it holds the start
    // up by a few milliseconds, so the program adds it once its first page
    // has loaded.
    void addLessonAudioMenu();
    // The lesson-audio item; none before addLessonAudioMenu().
    QAction* lessonAudioItem() const { return m_lessonAudioItem; }

protected:
    // Closes only when the content agrees; then the content goes first.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void onSwitchRouteNotification(const QVariant& homeUrl);
    void releaseContent();

    ZQAppServices& m_app;
    ZQAppTool& m_tool;
    ZQScreenAreaSource m_screenArea;
    QPointer<QMenu> m_toolMenu;
    QPointer<QAction> m_lessonAudioItem;
    // The probes and checks of the current content; they go with it.
    QPointer<ZQMainWebStandardServices> m_services;
    // Contents on their way out, with their services, the content first:
    // whatever of them is left when the window goes goes with it, before the
    // browser profile they use.
    QList<QPointer<QObject>> m_released;
};
