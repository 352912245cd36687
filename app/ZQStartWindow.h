#pragma once

#include <QMainWindow>

class ZQAppServices;
class ZQMainWebStandardServices;
class ZQMainWebViewController;

// The program's window: the main web container on the start page, 4:3 and as
// large as the screen's free area allows.
class ZQStartWindow : public QMainWindow {
    Q_OBJECT
public:
    ZQStartWindow(ZQAppServices& app, const QString& startPage, QWidget* parent = nullptr);

    ZQMainWebViewController* container() const { return m_container; }

private:
    ZQMainWebStandardServices* m_services;
    ZQMainWebViewController* m_container;
};
