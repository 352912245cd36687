#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <optional>

class ZQWebPage;

// The browser's navigation callbacks, as a container receives them. An answer
// of std::nullopt means "this receiver does not decide" (the navigation is allowed).
class ZQWebNavigationDelegate {
public:
    virtual ~ZQWebNavigationDelegate() = default;

    virtual std::optional<bool> decidePolicyForNavigationAction(ZQWebPage* page, const QUrl& url,
                                                                QWebEnginePage::NavigationType type,
                                                                bool isMainFrame) {
        Q_UNUSED(page)
        Q_UNUSED(url)
        Q_UNUSED(type)
        Q_UNUSED(isMainFrame)
        return std::nullopt;
    }
    virtual void didStartProvisionalNavigation(ZQWebPage* page) { Q_UNUSED(page) }
    virtual void didFinishNavigation(ZQWebPage* page) { Q_UNUSED(page) }
    // A load that failed; a stopped one (a reload or another load took its
    // place) is no failure and is not reported.
    virtual void didFailNavigation(ZQWebPage* page, const QString& error) {
        Q_UNUSED(page)
        Q_UNUSED(error)
    }
};
