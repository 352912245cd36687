#include "ZQStartWindow.h"

#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineView>

ZQStartWindow::ZQStartWindow(const QString& startPage, QWidget* parent)
    : QMainWindow(parent), m_view(new QWebEngineView(this)) {
    auto* page = new ZQWebPage(m_view);
    m_view->setPage(page);
    m_bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, this);
    setCentralWidget(m_view);

    // The content is 4:3, as large as the screen's free area allows, centred.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = area.width() > area.height() ? QSize(area.height() * 4 / 3, area.height())
                                                    : QSize(area.width(), area.width() * 3 / 4);
    resize(size);
    move(area.center() - rect().center());
    m_view->load(QUrl(startPage));
}
