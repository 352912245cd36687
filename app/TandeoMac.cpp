/*
 * Builds the services, menu actions and window, then ties them to the event loop. The constructor
 * gives the window's tool menu to the delegate before line following starts; start() shows the
 * window and holds back the rest of the start-up.
 */
#include "TandeoMac.h"

#include <QCoreApplication>
#include <QWebEngineView>

TandeoMac::TandeoMac(ZQScreenAreaSource screenArea, ZQCrashCollectionPlace crashCollection)
    : services(std::move(crashCollection))
    , window(services, tool, std::move(screenArea)) {
    delegate.setToolMenu(window.toolMenu());
    delegate.applicationDidFinishLaunching();
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &window,
                         [this] { applicationWillTerminate(); });
}

void TandeoMac::takeLaterStart(const QStringList& arguments) {
    for (const QString& argument : arguments)
        delegate.handleURLEvent(argument);
    window.bringToFront();
}

void TandeoMac::applicationWillTerminate() {
    services.qos.recordQoSBy(ZQQosRecorder::AppTerminate);
}

void TandeoMac::start(int limitMs, ZQTimerSource& timers) {
    window.show();
    // Showing the window made its content's browser and started the first page.
    const auto afterFirstPage = [this] {
        window.addLessonAudioMenu();
        services.startBackgroundWork();
    };
    // loadFinished fires for later pages too, so afterFirstPage can run more than once;
    // startBackgroundWork() returns early on repeats.
    if (auto* view = window.findChild<QWebEngineView*>())
        QObject::connect(view, &QWebEngineView::loadFinished, &window, afterFirstPage);
    // Started even when no web view was found.
    timers.start(&window, limitMs, false, afterFirstPage);
}
