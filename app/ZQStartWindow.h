#pragma once

#include <QMainWindow>

class QWebEngineView;
class ZQWebViewJavascriptBridge;

// The program's window: one embedded browser on the start page, with the page bridge.
class ZQStartWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZQStartWindow(const QString& startPage, QWidget* parent = nullptr);

    QWebEngineView* webView() const { return m_view; }
    ZQWebViewJavascriptBridge* bridge() const { return m_bridge; }

private:
    QWebEngineView* m_view;
    ZQWebViewJavascriptBridge* m_bridge;
};
