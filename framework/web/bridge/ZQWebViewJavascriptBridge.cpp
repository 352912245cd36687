/*
 * Connects one page to the message core and to an outside receiver. As the page's navigation
 * delegate it takes out bridge URLs and gives them to the core, and passes other requests to the
 * receiver, which also hears when loads start, finish or fail. Scripts travel the other way
 * through evaluateScript. Both the page and the bridge may go first, so each is checked before
 * use.
 */
#include "ZQWebViewJavascriptBridge.h"

#include "ZQWebPage.h"

#include <QLoggingCategory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

Q_DECLARE_LOGGING_CATEGORY(lcBridge)

ZQWebViewJavascriptBridge::ZQWebViewJavascriptBridge(ZQWebPage* page, SourceFilter sourceFilter,
                                                     QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_core(this)
    , m_sourceFilter(std::move(sourceFilter)) {
    // The page must not be null here. Taking over as delegate replaces whichever one the page had
    // before.
    page->setNavigationDelegate(this, this);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        if (ZQWebNavigationDelegate* r = receiver())
            r->didStartProvisionalNavigation(m_page);
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        ZQWebNavigationDelegate* r = receiver();
        if (!r)
            return;
        // A load that was stopped, by a reload or a new load among others,
        // did not fail: what comes after it reports for itself.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            r->didFinishNavigation(m_page);
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            r->didFailNavigation(m_page, info.errorString());
    });
    // The page's script state is lost with its render process, so the core is told.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { m_core.renderProcessEnded(); });
    reset();
}

ZQWebViewJavascriptBridge::~ZQWebViewJavascriptBridge() {
    // Another bridge may have taken over the page in the meantime; its delegate must stay in
    // place.
    if (m_page && m_page->navigationDelegate() == this)
        m_page->setNavigationDelegate(nullptr, nullptr);
}

ZQWebViewJavascriptBridge*
ZQWebViewJavascriptBridge::bridgeForWebView(ZQWebPage* page, SourceFilter sourceFilter, QObject* parent) {
    return new ZQWebViewJavascriptBridge(page, std::move(sourceFilter), parent);
}

ZQWebPage* ZQWebViewJavascriptBridge::page() const {
    return m_page;
}

void ZQWebViewJavascriptBridge::registerHandler(const QString& name, ZQBridgeHandler handler) {
    m_core.registerHandler(name, std::move(handler));
    // Registering a name again keeps its single entry and its place in the list, so removing the
    // name once clears it.
    if (!m_eventNames.contains(name))
        m_eventNames.append(name);
}

void ZQWebViewJavascriptBridge::removeHandler(const QString& name) {
    m_core.removeHandler(name);
    m_eventNames.removeAll(name);
}

void ZQWebViewJavascriptBridge::callHandler(const QString& name, const QJsonValue& data,
                                            ZQBridgeReply reply) {
    m_core.callHandler(name, data, std::move(reply));
}

void ZQWebViewJavascriptBridge::reset() {
    m_core.reset();
}

void ZQWebViewJavascriptBridge::evaluateScript(const QString& script,
                                               std::function<void(const QVariant&)> done) {
    if (!m_page)
        return;
    // The result arrives later, possibly after this bridge is gone, and is then dropped. With no
    // page the callback is not called at all, so callers must not depend on it.
    QPointer<ZQWebViewJavascriptBridge> guard(this);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                          [guard, done = std::move(done)](const QVariant& v) {
                              if (guard && done)
                                  done(v);
                          });
}

QString ZQWebViewJavascriptBridge::originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    const int port = url.port();
    const bool defaultPort = port == -1 || (scheme == QLatin1String("http") && port == 80) ||
                             (scheme == QLatin1String("https") && port == 443);
    return scheme + QLatin1String("://") + host + (defaultPort ? QString() : u':' + QString::number(port));
}

QString ZQWebViewJavascriptBridge::trustedOrigin() const {
    if (!m_page)
        return {};
    const QUrl shown = m_page->url();
    // An empty answer means the page is not accepted. That is also the result when no filter was
    // given, or when the address has no host, as with about:blank.
    if (!m_sourceFilter || !m_sourceFilter(shown) || shown.host().isEmpty())
        return {};
    return originOf(shown);
}

std::optional<bool> ZQWebViewJavascriptBridge::decidePolicyForNavigationAction(
    ZQWebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    if (ZQBridgeCore::isBridgeUrl(url)) {
        // Commands are read from the main frame's script only, and only when
        // the main frame shows a platform page; other frames cannot reach it.
        if (!trustedOrigin().isEmpty())
            m_core.handleBridgeUrl(url);
        else
            qCWarning(lcBridge) << "ignored a bridge command from a page outside the platform:"
                                << (m_page ? m_page->url().host() : QString());
        // A bridge URL is a message and not a place to go, so the navigation is refused whether or
        // not the command was handled. The receiver does not see it.
        return false;
    }
    if (ZQWebNavigationDelegate* r = receiver())
        return r->decidePolicyForNavigationAction(page, url, type, isMainFrame);
    // Without a receiver the question stays open, and the page then allows the navigation.
    return std::nullopt;
}
