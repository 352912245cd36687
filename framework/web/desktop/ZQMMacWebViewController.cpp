/*
 * Presents the native classroom or a replay over the page and puts the window back afterwards.
 * Each show method records the window's size before changing it and hands it to the dismiss
 * callback, which slides the view out and restores size, title and palette. For the classroom the
 * browser, the line menu item, the outside probe and the cache manager are switched as well, and
 * the dismissal reverses those steps and reloads the page.
 */
#include "ZQMMacWebViewController.h"

#include "ZQMPresentationAnimator.h"
#include "classroom/context/ZQClassroomContext.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QWebEngineView>
#include <cmath>

double ZQMMacWebViewController::screenRatioFor(double width) {
    // A width of 1700 gives 88.54 hundredths, 89.04 with the half added, and so 89 after the
    // floor: a ratio of about 0.89. A width of 1440 gives 0.75.
    const float hundredths = std::floor(float(width / 1920.0 * 100.0 + 0.5));
    return double(hundredths / 100.0f);
}

QColor ZQMMacWebViewController::classroomBackground() {
    return QColor(52, 52, 82);
}

void ZQMMacWebViewController::showNativeRoom(const QString& url) {
    stopOutsideProbe();
    // One classroom at a time: a second request while one is registered changes nothing on the
    // screen.
    if (desktop().classroom.mathController())
        return;
    // Taken before the window grows, since the dismissal goes back to this size.
    const QSize windowSize = window()->size();
    adjustWindowFrameForClassRoom();
    ZQMathViewController* controller = makeMathViewController(url);
    if (!controller)
        return;
    showWebView(false);
    showLineSwitch(false);
    // The classroom is shown in this container, which a menu bar inside the
    // window leaves shorter than the window, and is laid out once: for the
    // area it gets with the window's new size and the menu bar as it now is.
    if (QLayout* frame = window()->layout()) {
        // Forces the layout to run now instead of on a later pass of the event loop; size() below
        // would otherwise still be the old one.
        frame->invalidate();
        frame->activate();
    }
    const QSize content = size();
    controller->setZqContentSize(content);
    desktop().classroom.setMathController(controller->widget());
    desktop().classroom.setGlobalScreenRadio(screenRatioFor(content.width()));
    QPointer<ZQMMacWebViewController> self(this);
    controller->setDismissBlock([self, windowSize](const QString& classroomId) {
        if (self)
            self->dismissNativeRoom(classroomId, windowSize);
    });
    controller->setDownloadBlock([self](bool start) {
        if (self && self->m_cacheManager)
            self->m_cacheManager->startDownloadRes(start);
    });
    if (QWidget* view = controller->widget()) {
        // The presentation holds the window until it is dismissed.
        view->setParent(this, Qt::Widget);
        // The animator shows the view itself. When the window is not visible it returns early, and
        // the view stays hidden.
        view->hide();
        ZQMPresentationAnimator().animatePresentationOfViewController(view, this);
    }
    darkenWindow(true);
    if (m_cacheManager)
        m_cacheManager->enterClass(true, false);
}

void ZQMMacWebViewController::dismissNativeRoom(const QString& classroomId, const QSize& windowSize) {
    // Both ways end in deleteLater: the slide does it when it finishes, and a view that is not
    // visible is dropped at once.
    QPointer<QWidget> view = mathVC() ? mathVC()->widget() : nullptr;
    if (view && view->isVisible())
        ZQMPresentationAnimator().animateDismissalOfViewController(view, this);
    else if (view)
        view->deleteLater();
    QWidget* frame = window();
    ZQScreenArea::resizeAndCentre(frame, windowSize, desktop().screenArea(frame));
    showWebView(true);
    showLineSwitch(true);
    nativeClassroomDismissed(classroomId);
    refresh();
    darkenWindow(false);
    if (m_cacheManager)
        m_cacheManager->enterClass(false, true);
    startOutsideProbe();
}

// Dark and light calls must alternate. The dark call saves the current title and palette in
// members, so a second one in a row would save the darkened state as the one to go back to.
void ZQMMacWebViewController::darkenWindow(bool dark) {
    QWidget* frame = window();
    if (dark) {
        m_windowTitle = frame->windowTitle();
        m_windowPalette = frame->palette();
        QPalette palette = m_windowPalette;
        palette.setColor(QPalette::Window, classroomBackground());
        frame->setPalette(palette);
        frame->setWindowTitle(QString());
    } else {
        frame->setPalette(m_windowPalette);
        frame->setWindowTitle(m_windowTitle);
    }
}

void ZQMMacWebViewController::showWebView(bool show) {
    // The flag also holds back the stand-by prompt in showCheckAlertWithStartTime.
    m_isRootWebViewHiden = !show;
    // Direct children only, so a browser nested inside a presented view keeps its own visibility.
    for (QWebEngineView* browser : findChildren<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly))
        browser->setVisible(show);
}

void ZQMMacWebViewController::showLineSwitch(bool show) {
    for (QMenuBar* bar : window()->findChildren<QMenuBar*>()) {
        for (QAction* item : bar->actions()) {
            if (item->text() == QLatin1String(LineSwitchingTitle)) {
                item->setVisible(show);
                return;
            }
        }
    }
}

void ZQMMacWebViewController::showCheckAlertWithStartTime(double startTimeMs) {
    if (m_isRootWebViewHiden)
        return;
    ZQMacWebViewController::showCheckAlertWithStartTime(startTimeMs);
}

bool ZQMMacWebViewController::closeWindowIfNeeded() {
    ZQMathViewController* controller = mathVC();
    return controller ? controller->isCloseAllowed() : true;
}

void ZQMMacWebViewController::showReplay(const QUrl& pageUrl) {
    if (!m_replayFactory)
        return;
    const QSize windowSize = window()->size();
    adjustWindowFrameForClassRoom();
    QWidget* frame = window();
    ZQScreenArea::resizeAndCentre(frame, windowSize, desktop().screenArea(frame));
    ZQReplayViewController* replay = m_replayFactory(pageUrl);
    // The factory may give no replay or one without a widget; then nothing is presented and the
    // window is not darkened.
    QWidget* view = replay ? replay->widget() : nullptr;
    if (!view)
        return;
    QPointer<ZQMMacWebViewController> self(this);
    // The view may be destroyed before the replay reports its dismissal; dismissReplay then gets
    // null and only restores the window.
    QPointer<QWidget> guard(view);
    replay->setDismissBlock([self, guard, windowSize] {
        if (self)
            self->dismissReplay(guard, windowSize);
    });
    view->setParent(this, Qt::Widget);
    view->hide();
    ZQMPresentationAnimator().animatePresentationOfViewController(view, this);
    darkenWindow(true);
}

// showReplay leaves the browser, the menu item and the probe alone, so only the view, the window's
// size and its colours need undoing here.
void ZQMMacWebViewController::dismissReplay(QWidget* view, const QSize& windowSize) {
    if (view && view->isVisible())
        ZQMPresentationAnimator().animateDismissalOfViewController(view, this);
    else if (view)
        view->deleteLater();
    QWidget* frame = window();
    ZQScreenArea::resizeAndCentre(frame, windowSize, desktop().screenArea(frame));
    darkenWindow(false);
}
