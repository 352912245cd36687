#pragma once

#include "ZQMacWebViewController.h"
#include "cache/manager/ZQCacheManager.h"
#include "replay/ZQReplayViewController.h"

#include <QPointer>

// The top web container, the one that fills the program's window. It presents
// the native classroom window over the page with a slide, hides the browser
// and the window's "Line switching" menu item while it is shown, takes the
// window over the whole visible screen for it and puts everything back when it
// is dismissed; it keeps the stand-by prompt away meanwhile; and it answers
// whether the window may close by the native classroom alone.
class ZQMMacWebViewController : public ZQMacWebViewController {
    Q_OBJECT
public:
    // The title of the window's menu item that the native classroom hides.
    static constexpr const char* LineSwitchingTitle = "Line switching";

    using ZQMacWebViewController::ZQMacWebViewController;

    // The native classroom window for the page, presented over the container.
    void showNativeRoom(const QString& url) override;
    // The native classroom window now presented, or none.
    ZQMathViewController* mathVC() const { return mathViewController(); }
    bool isRootWebViewHiden() const { return m_isRootWebViewHiden; }

    // Shows or hides the browser views among the container's own children.
    void showWebView(bool show);
    // Shows or hides the window's "Line switching" menu item.
    void showLineSwitch(bool show);
    // Held back while the native classroom is shown.
    void showCheckAlertWithStartTime(double startTimeMs) override;
    // Yes without a native classroom window; with one, that window leaves the
    // class (after asking while a class runs) and the window stays.
    bool closeWindowIfNeeded() override;

    // The replay window, made by the factory; nothing without one.
    void setReplayViewControllerFactory(ZQReplayViewControllerFactory factory) {
        m_replayFactory = std::move(factory);
    }
    // Presents the replay of the page at the address over the container,
    // until the user leaves it.
    void showReplay(const QUrl& pageUrl);

    // The courseware cache manager, told when a class is entered and left and
    // asked by the native classroom window to start or stop its downloads;
    // none unless set.
    ZQCacheManager* cacheManager() const { return m_cacheManager; }
    void setCacheManager(ZQCacheManager* manager) { m_cacheManager = manager; }

    // The classroom's screen ratio for a content width: width / 1920 to two
    // decimals, rounded half up in single precision.
    static double screenRatioFor(double width);
    // The window's colour while the native classroom is shown.
    static QColor classroomBackground();

private:
    void dismissNativeRoom(const QString& classroomId, const QSize& windowSize);
    void dismissReplay(QWidget* view, const QSize& windowSize);
    void darkenWindow(bool dark);

    bool m_isRootWebViewHiden = false;
    ZQReplayViewControllerFactory m_replayFactory;
    QPointer<ZQCacheManager> m_cacheManager;
    QString m_windowTitle;
    QPalette m_windowPalette;
};
