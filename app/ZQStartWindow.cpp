#include "ZQStartWindow.h"

#include "web/container/ZQMainWebStandardServices.h"
#include "web/container/ZQMainWebViewController.h"

#include <QGuiApplication>
#include <QScreen>

ZQStartWindow::ZQStartWindow(const QString& startPage, QWidget* parent)
    : QMainWindow(parent)
    , m_container(new ZQMainWebViewController(startPage, {}, nullptr, this)) {
    m_container->setServices(ZQMainWebStandardServices::make(m_container));
    setCentralWidget(m_container);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = area.width() > area.height() ? QSize(area.height() * 4 / 3, area.height())
                                                    : QSize(area.width(), area.width() * 3 / 4);
    resize(size);
    move(area.center() - rect().center());
}
