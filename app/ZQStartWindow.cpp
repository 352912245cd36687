/*
 * Fills a main window with the web container and fits it to the primary screen. The services are
 * made before the container, which receives a reference to them; that order follows the member
 * declarations in the class.
 */
#include "ZQStartWindow.h"

#include "ZQAppServices.h"
#include "ZQMainWebStandardServices.h"
#include "web/container/ZQMainWebViewController.h"

#include <QGuiApplication>
#include <QScreen>

ZQStartWindow::ZQStartWindow(ZQAppServices& app, const QString& startPage, QWidget* parent)
    : QMainWindow(parent)
    , m_services(
          new ZQMainWebStandardServices(app.polling, app.route, app.user, app.pinger, app.qosManager, this))
    , m_container(new ZQMainWebViewController(startPage,
                                              {app.user, app.route, app.notifications, app.qos, app.settings,
                                               *m_services, app.preClassTest, app.classRoom},
                                              app.browserProfile.get(), this)) {
    setCentralWidget(m_container);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer division rounds down: a free area of 1920 by 1040 gives 1386 by 1040.
    const QSize size = area.width() > area.height() ? QSize(area.height() * 4 / 3, area.height())
                                                    : QSize(area.width(), area.width() * 3 / 4);
    resize(size);
    move(area.center() - rect().center());
}
