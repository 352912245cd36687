#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// What the bridge protocol needs of a browser: evaluating a script in the main
// frame and, optionally, hearing back its result; and whether the page it shows
// may talk to native code at all.
class ZQBridgeScriptHost {
public:
    virtual ~ZQBridgeScriptHost() = default;
    virtual void evaluateScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // The origin ("scheme://host[:port]", as a page's location.origin reads)
    // of the page the main frame shows when that page may exchange messages
    // with native code; empty when it may not.
    virtual QString trustedOrigin() const = 0;
};

using ZQBridgeReply = std::function<void(const QJsonValue&)>;
using ZQBridgeHandler = std::function<void(const QJsonValue& data, const ZQBridgeReply& reply)>;

// The message protocol of the page bridge, apart from any browser: message
// building, escaping, the startup queue, reply bookkeeping and dispatch of what
// the page sends.
class ZQBridgeCore {
public:
    static constexpr const char* BridgeLoadedHost = "__bridge_loaded__";
    static constexpr const char* QueueMessageHost = "__wvjb_queue_message__";
    static constexpr const char* OwnScheme = "wvjbscheme";
    // The platform's pages expect the callback ids of the macOS bridge they were written for.
    static constexpr const char* CallbackPrefix = "objc_cb_";
    // Page answers larger than this are dropped whole.
    static constexpr qsizetype MaxPageMessageBytes = 32 * 1024 * 1024;
    // Messages kept for a document that has not loaded the page script yet.
    static constexpr qsizetype MaxQueuedMessages = 2000;

    // What a delivery script answers: the page refused the messages (it has no
    // open page script, or it is not the page that was trusted), took them, or
    // took them and has messages of its own waiting to be fetched.
    enum class Delivery { Refused = 0, Delivered = 1, DeliveredQueueWaiting = 2 };

    explicit ZQBridgeCore(ZQBridgeScriptHost* host);

    void registerHandler(const QString& name, ZQBridgeHandler handler);
    void removeHandler(const QString& name);
    bool hasHandler(const QString& name) const { return m_handlers.contains(name); }

    // Sends a message to the page handler `name`. Data that is undefined is not sent.
    void callHandler(const QString& name, const QJsonValue& data = QJsonValue(QJsonValue::Undefined),
                     ZQBridgeReply reply = {});

    // Sends with a callback id, as a reply is allowed, but keeps nothing for
    // the answer: it is ignored when it comes.
    void callHandlerIgnoringReply(const QString& name, const QJsonValue& data);

    // Opens an empty startup queue, forgets stored reply functions and restarts
    // the callback counter; handler registrations stay.
    void reset();

    // A new document replaced the one the page script lived in: its replies
    // will never come, and messages must wait until it loads the script.
    void documentChanged();

    // The browser's render process ended: nothing under way will be answered,
    // and what was under way goes to the document that replaces the dead one.
    void renderProcessEnded();

    // Bridge commands arrive as navigations to these URLs.
    static bool isBridgeUrl(const QUrl& url);
    static bool isBridgeLoadedUrl(const QUrl& url);
    static bool isQueueMessageUrl(const QUrl& url);

    // Handles a bridge command URL: injects the page script or fetches the queue.
    void handleBridgeUrl(const QUrl& url);

    // Handles the page's answer to the fetch-queue call: a JSON array of messages.
    void handleMessagesFromPage(const QVariant& answer);

    static QString escapeForScript(const QString& json);
    static QString pageScript();

    qsizetype storedReplyCount() const { return m_replies.size(); }
    bool isStartupQueueOpen() const { return m_startupQueue.has_value(); }
    QStringList handlerNames() const { return m_handlers.keys(); }

private:
    using Messages = QMap<quint64, QJsonObject>; // by send order

    QJsonObject buildMessage(const QString& name, const QJsonValue& data, ZQBridgeReply reply, bool wantsId);
    void queueOrDispatch(quint64 sequence, const QJsonObject& message);
    void enqueue(quint64 sequence, const QJsonObject& message);
    void sendNowOrQueue(const Messages& messages);
    void deliver(const Messages& messages, bool opening);
    void deliveryDone(quint64 epoch, quint64 delivery, quint64 evaluation, const Messages& messages,
                      const QVariant& outcome);
    void injectPageScript();
    void flushStartupQueue();
    void fetchQueue();
    void fetchQueueIfNotSince(quint64 evaluation);
    void handlePageMessage(const QJsonObject& message);
    std::weak_ptr<ZQBridgeCore*> weakSelf() const { return m_self; }

    ZQBridgeScriptHost* m_host;
    // Reply functions and script completions may outlive the core.
    std::shared_ptr<ZQBridgeCore*> m_self = std::make_shared<ZQBridgeCore*>(this);
    QHash<QString, ZQBridgeReply> m_replies;
    // Callback ids of messages the current document took: their answers are
    // owed by it and go with it.
    QSet<QString> m_delivered;
    QHash<QString, ZQBridgeHandler> m_handlers;
    // Messages waiting for the page script, by send order.
    std::optional<Messages> m_startupQueue;
    quint64 m_sequence = 0;
    // Deliveries whose outcome is not known yet, by delivery number; the queue
    // is flushed only when none is left, so that nothing overtakes what waited.
    // Only those of the current epoch count: a frame answers its scripts in
    // order, so once a new document has taken the page script, or the render
    // process has ended, what was sent before has answered or never will.
    QHash<quint64, Messages> m_underWay;
    quint64 m_epoch = 0;
    quint64 m_deliveryCounter = 0;
    bool m_flushPending = false;
    // Scripts are numbered as they are sent. A page that reports messages
    // waiting after a script has run has them fetched, unless a fetch sent
    // after that script will run later and take them anyway.
    quint64 m_evaluationCounter = 0;
    quint64 m_lastFetch = 0;
    // Messages sent while the page's fetched messages are handled; they go out
    // together once all are handled.
    std::optional<Messages> m_batch;
    quint64 m_callbackCounter = 0;
};
