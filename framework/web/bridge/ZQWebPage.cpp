/*
 * A web engine page that leaves navigation decisions to a replaceable delegate and sends the
 * page's console output to the program's log.
 */
#include "ZQWebPage.h"

#include "ZQWebNavigationDelegate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPage, "tandeo.page")

ZQWebPage::ZQWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

ZQWebPage::ZQWebPage(QObject* parent)
    : QWebEnginePage(parent) {}

void ZQWebPage::setNavigationDelegate(QObject* owner, ZQWebNavigationDelegate* delegate) {
    // The delegate is a plain pointer that cannot tell when its object dies, so the owner is
    // tracked beside it. Both must refer to the same object, or the pointer could outlive its
    // target.
    m_delegateOwner = owner;
    m_delegate = delegate;
}

ZQWebNavigationDelegate* ZQWebPage::navigationDelegate() const {
    return m_delegateOwner ? m_delegate : nullptr;
}

bool ZQWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (ZQWebNavigationDelegate* delegate = navigationDelegate())
        return delegate->decidePolicyForNavigationAction(this, url, type, isMainFrame).value_or(true);
    return true;
}

void ZQWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                         int line, const QString& source) {
    // The query and fragment are cut off, so parameters in a script's address do not reach the
    // log.
    const QString origin = QUrl(source).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    if (level == ErrorMessageLevel)
        qCWarning(lcPage).noquote() << "page error:" << message << origin << line;
    else
        qCDebug(lcPage).noquote() << "page:" << message << origin << line;
}
