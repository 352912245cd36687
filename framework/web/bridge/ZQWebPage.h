#pragma once

#include <QPointer>
#include <QWebEnginePage>

class ZQWebNavigationDelegate;

// The page of every embedded browser of the program: it hands each navigation
// decision, main frame and sub-frames alike, to its navigation delegate.
class ZQWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit ZQWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);
    explicit ZQWebPage(QObject* parent = nullptr);

    // The delegate must be a QObject too; it is held weakly.
    void setNavigationDelegate(QObject* owner, ZQWebNavigationDelegate* delegate);
    ZQWebNavigationDelegate* navigationDelegate() const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    QPointer<QObject> m_delegateOwner;
    ZQWebNavigationDelegate* m_delegate = nullptr;
};
