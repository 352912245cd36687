#pragma once

#include <QMainWindow>

class ZQMainWebViewController;

// The program's window: the main web container on the start page, 4:3 and as
// large as the screen's free area allows.
class ZQStartWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZQStartWindow(const QString& startPage, QWidget* parent = nullptr);

    ZQMainWebViewController* container() const { return m_container; }

private:
    ZQMainWebViewController* m_container;
};
