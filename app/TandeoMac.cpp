#include "TandeoMac.h"

#include <QTimer>
#include <QWebEngineView>

TandeoMac::TandeoMac(ZQScreenAreaSource screenArea, ZQCrashCollectionPlace crashCollection)
    : services(std::move(crashCollection))
    , window(services, tool, std::move(screenArea)) {
    delegate.setToolMenu(window.toolMenu());
    delegate.applicationDidFinishLaunching();
}

void TandeoMac::start(int limitMs) {
    window.show();
    // Showing the window made its content's browser and started the first page.
    ZQAppServices* app = &services;
    if (auto* view = window.findChild<QWebEngineView*>())
        QObject::connect(view, &QWebEngineView::loadFinished, &window, [app] { app->startBackgroundWork(); });
    QTimer::singleShot(limitMs, &window, [app] { app->startBackgroundWork(); });
}
