#pragma once

#include "ZQBridgeCore.h"
#include "ZQWebNavigationDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class ZQWebPage;

// The page bridge of one embedded browser. It becomes the page's navigation
// receiver, consumes the bridge's own command navigations and hands every other
// navigation callback on to the owner's receiver.
class ZQWebViewJavascriptBridge : public QObject, public ZQBridgeScriptHost, public ZQWebNavigationDelegate {
    Q_OBJECT
public:
    // Decides whether the page now shown may exchange messages with native code.
    using SourceFilter = std::function<bool(const QUrl& mainFrameUrl)>;

    // The bridge talks only to a main frame whose page the filter accepts (the
    // container accepts the platform's own hosts), in both directions: the
    // page's commands are honoured and native messages are delivered only then.
    ZQWebViewJavascriptBridge(ZQWebPage* page, SourceFilter sourceFilter, QObject* parent = nullptr);
    ~ZQWebViewJavascriptBridge() override;

    static ZQWebViewJavascriptBridge* bridgeForWebView(ZQWebPage* page, SourceFilter sourceFilter,
                                                       QObject* parent = nullptr);

    // The owner's receiver of navigation callbacks; it must be a QObject too (held weakly).
    template <class Receiver> void setWebViewDelegate(Receiver* receiver) {
        m_receiverOwner = receiver;
        m_receiver = receiver;
    }

    void registerHandler(const QString& name, ZQBridgeHandler handler);
    void removeHandler(const QString& name);
    void callHandler(const QString& name, const QJsonValue& data = QJsonValue(QJsonValue::Undefined),
                     ZQBridgeReply reply = {});
    void reset();

    // Handler names in the order of their first registration.
    QStringList eventNames() const { return m_eventNames; }

    ZQWebPage* page() const;
    ZQBridgeCore& core() { return m_core; }

    // The origin of a URL as the page's location.origin gives it.
    static QString originOf(const QUrl& url);

    // ZQBridgeScriptHost
    void evaluateScript(const QString& script, std::function<void(const QVariant&)> done) override;
    QString trustedOrigin() const override;

    // ZQWebNavigationDelegate
    std::optional<bool> decidePolicyForNavigationAction(ZQWebPage* page, const QUrl& url,
                                                        QWebEnginePage::NavigationType type,
                                                        bool isMainFrame) override;

private:
    ZQWebNavigationDelegate* receiver() const { return m_receiverOwner ? m_receiver : nullptr; }

    QPointer<ZQWebPage> m_page;
    ZQBridgeCore m_core;
    QStringList m_eventNames;
    QPointer<QObject> m_receiverOwner;
    ZQWebNavigationDelegate* m_receiver = nullptr;
    SourceFilter m_sourceFilter;
};
