#include "ZQBridgeCore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBridge, "tandeo.bridge")

namespace {
const QString DisableSafetyTimeoutHandler = QStringLiteral("_disableJavascriptAlertBoxSafetyTimeout");

ZQBridgeCore* lock(const std::weak_ptr<ZQBridgeCore*>& weak) {
    const auto strong = weak.lock();
    return strong ? *strong : nullptr;
}
} // namespace

ZQBridgeCore::ZQBridgeCore(ZQBridgeScriptHost* host)
    : m_host(host) {}

void ZQBridgeCore::registerHandler(const QString& name, ZQBridgeHandler handler) {
    m_handlers.insert(name, std::move(handler));
}

void ZQBridgeCore::removeHandler(const QString& name) {
    m_handlers.remove(name);
}

void ZQBridgeCore::reset() {
    m_startupQueue = QMap<quint64, QJsonObject>();
    m_replies.clear();
    m_callbackCounter = 0;
    // The page script's alert-box time-out is switched off for every document.
    callHandler(DisableSafetyTimeoutHandler);
}

void ZQBridgeCore::documentChanged() {
    if (!m_startupQueue)
        m_startupQueue = QMap<quint64, QJsonObject>();
    // Replies owed by the old document never come; keep only those of messages
    // that still wait for the new one.
    QSet<QString> waiting;
    for (const QJsonObject& message : std::as_const(*m_startupQueue))
        waiting.insert(message.value(QLatin1String("callbackId")).toString());
    m_replies.removeIf([&](const auto& it) { return !waiting.contains(it.key()); });
    // Every document needs the alert-box time-out switched off again.
    bool hasSwitch = false;
    for (const QJsonObject& message : std::as_const(*m_startupQueue))
        hasSwitch |= message.value(QLatin1String("handlerName")).toString() == DisableSafetyTimeoutHandler;
    if (!hasSwitch)
        m_startupQueue->insert(0, QJsonObject{{QStringLiteral("handlerName"), DisableSafetyTimeoutHandler}});
}

QJsonObject ZQBridgeCore::buildMessage(const QString& name, const QJsonValue& data, ZQBridgeReply reply,
                                       bool wantsId) {
    QJsonObject message;
    if (!data.isUndefined())
        message.insert(QStringLiteral("data"), data);
    if (wantsId) {
        const QString callbackId = QLatin1String(CallbackPrefix) + QString::number(++m_callbackCounter);
        if (reply)
            m_replies.insert(callbackId, std::move(reply));
        message.insert(QStringLiteral("callbackId"), callbackId);
    }
    if (!name.isEmpty())
        message.insert(QStringLiteral("handlerName"), name);
    return message;
}

void ZQBridgeCore::callHandler(const QString& name, const QJsonValue& data, ZQBridgeReply reply) {
    const bool wantsId = bool(reply);
    queueOrDispatch(++m_sequence, buildMessage(name, data, std::move(reply), wantsId));
}

void ZQBridgeCore::callHandlerIgnoringReply(const QString& name, const QJsonValue& data) {
    queueOrDispatch(++m_sequence, buildMessage(name, data, {}, true));
}

void ZQBridgeCore::queueOrDispatch(quint64 sequence, const QJsonObject& message) {
    if (!m_startupQueue && !m_flushPending) {
        dispatch(sequence, message);
        return;
    }
    if (!m_startupQueue)
        m_startupQueue = QMap<quint64, QJsonObject>();
    m_startupQueue->insert(sequence, message);
    if (m_startupQueue->size() > MaxQueuedMessages) {
        const QJsonObject dropped = m_startupQueue->take(m_startupQueue->firstKey());
        m_replies.remove(dropped.value(QLatin1String("callbackId")).toString());
        qCWarning(lcBridge) << "startup queue full; dropped the oldest message for"
                            << dropped.value(QLatin1String("handlerName")).toString();
    }
}

QString ZQBridgeCore::escapeForScript(const QString& json) {
    QString escaped;
    escaped.reserve(json.size() + json.size() / 8);
    for (const QChar c : json) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\'':
            escaped += QLatin1String("\\'");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\f':
            escaped += QLatin1String("\\f");
            break;
        case 0x2028:
            escaped += QLatin1String("\\u2028");
            break;
        case 0x2029:
            escaped += QLatin1String("\\u2029");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void ZQBridgeCore::dispatch(quint64 sequence, const QJsonObject& message) {
    const QString json = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    // The script answers false when the current document has no open page
    // script (a new document is loading): the message then waits for it.
    const QString script = QStringLiteral("(function(m){var b=window.WebViewJavascriptBridge;"
                                          "if(!b||!b._isOpen||!b._isOpen()){return false;}"
                                          "b._handleMessageFromNative(m);return true;})('%1');")
                               .arg(escapeForScript(json));
    ++m_inFlight;
    m_host->evaluateScript(script, [weak = weakSelf(), sequence, message](const QVariant& delivered) {
        if (ZQBridgeCore* self = lock(weak))
            self->dispatchResult(sequence, message, delivered);
    });
}

void ZQBridgeCore::dispatchResult(quint64 sequence, const QJsonObject& message, const QVariant& delivered) {
    --m_inFlight;
    if (delivered.typeId() == QMetaType::Bool && !delivered.toBool()) {
        documentChanged();
        m_startupQueue->insert(sequence, message);
    }
    if (m_flushPending && m_inFlight == 0)
        flushStartupQueue();
}

bool ZQBridgeCore::isBridgeUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String(OwnScheme))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String(BridgeLoadedHost) || host == QLatin1String(QueueMessageHost);
}

bool ZQBridgeCore::isBridgeLoadedUrl(const QUrl& url) {
    return isBridgeUrl(url) && url.host().toLower() == QLatin1String(BridgeLoadedHost);
}

bool ZQBridgeCore::isQueueMessageUrl(const QUrl& url) {
    return isBridgeUrl(url) && url.host().toLower() == QLatin1String(QueueMessageHost);
}

void ZQBridgeCore::handleBridgeUrl(const QUrl& url) {
    if (isBridgeLoadedUrl(url)) {
        injectPageScript();
    } else if (isQueueMessageUrl(url)) {
        m_host->evaluateScript(QStringLiteral("WebViewJavascriptBridge._fetchQueue();"),
                               [weak = weakSelf()](const QVariant& answer) {
                                   if (ZQBridgeCore* self = lock(weak))
                                       self->handleMessagesFromPage(answer);
                               });
    } else {
        qCWarning(lcBridge) << "unknown bridge command" << url.host();
    }
}

QString ZQBridgeCore::pageScript() {
    static const QString script = [] {
        QFile file(QStringLiteral(":/tandeo/bridge/WebViewJavascriptBridge.js"));
        if (!file.open(QIODevice::ReadOnly))
            qCCritical(lcBridge) << "the page script resource is missing";
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}

void ZQBridgeCore::injectPageScript() {
    m_host->evaluateScript(pageScript(), [weak = weakSelf()](const QVariant& installed) {
        ZQBridgeCore* self = lock(weak);
        if (!self)
            return;
        // The script answers true when it installed the bridge object in a
        // document that had none: earlier replies belonged to an older document.
        if (installed.toBool())
            self->documentChanged();
        self->m_flushPending = true;
        if (self->m_inFlight == 0)
            self->flushStartupQueue();
    });
}

void ZQBridgeCore::flushStartupQueue() {
    m_flushPending = false;
    if (!m_startupQueue)
        return;
    const QMap<quint64, QJsonObject> queued = *m_startupQueue;
    m_startupQueue.reset();
    // One evaluation opens the page script and delivers everything in order,
    // so that nothing sent later can overtake it.
    QStringList texts;
    for (const QJsonObject& message : queued)
        texts.append(
            u'\'' +
            escapeForScript(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))) +
            u'\'');
    const QString script =
        QStringLiteral("(function(list){var b=window.WebViewJavascriptBridge;"
                       "if(!b||!b._open){return false;}b._open();"
                       "for(var i=0;i<list.length;i++){b._handleMessageFromNative(list[i]);}"
                       "return true;})([%1]);")
            .arg(texts.join(u','));
    ++m_inFlight;
    m_host->evaluateScript(script, [weak = weakSelf(), queued](const QVariant& delivered) {
        ZQBridgeCore* self = lock(weak);
        if (!self)
            return;
        --self->m_inFlight;
        if (delivered.typeId() == QMetaType::Bool && !delivered.toBool()) {
            // The document went away before it could take them.
            self->documentChanged();
            for (auto it = queued.cbegin(); it != queued.cend(); ++it)
                self->m_startupQueue->insert(it.key(), it.value());
        }
        if (self->m_flushPending && self->m_inFlight == 0)
            self->flushStartupQueue();
    });
}

void ZQBridgeCore::handleMessagesFromPage(const QVariant& answer) {
    const QString text = answer.toString();
    if (text.isEmpty()) {
        qCWarning(lcBridge) << "the page answered the queue fetch with nothing";
        return;
    }
    if (text.size() > MaxPageMessageBytes) {
        qCWarning(lcBridge) << "dropped a page message queue of" << text.size() << "characters";
        return;
    }
    // Wrapping the text accepts any JSON value at the top, as a fragment parser would.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(u'[' + text.toUtf8() + u']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        qCWarning(lcBridge) << "the page's message queue is not JSON:" << error.errorString();
        return;
    }
    const QJsonValue top = document.array().first();
    if (!top.isArray()) {
        qCWarning(lcBridge) << "the page's message queue is not a list";
        return;
    }
    for (const QJsonValue& element : top.toArray()) {
        if (!element.isObject()) {
            qCWarning(lcBridge) << "invalid page message of type" << element.type();
            continue;
        }
        handlePageMessage(element.toObject());
    }
}

void ZQBridgeCore::handlePageMessage(const QJsonObject& message) {
    const QJsonValue responseId = message.value(QLatin1String("responseId"));
    if (!responseId.isUndefined()) {
        const ZQBridgeReply reply = m_replies.take(responseId.toString());
        if (reply)
            reply(message.value(QLatin1String("responseData")));
        return;
    }
    const QString name = message.value(QLatin1String("handlerName")).toString();
    const auto handler = m_handlers.constFind(name);
    if (handler == m_handlers.constEnd()) {
        qCWarning(lcBridge) << "no native handler for page message" << name.left(200);
        return;
    }
    ZQBridgeReply reply = [](const QJsonValue&) {};
    const QJsonValue callbackId = message.value(QLatin1String("callbackId"));
    if (!callbackId.isUndefined() && !callbackId.isNull()) {
        reply = [weak = weakSelf(), callbackId](const QJsonValue& data) {
            ZQBridgeCore* self = lock(weak);
            if (!self)
                return;
            QJsonObject response{{QStringLiteral("responseId"), callbackId},
                                 {QStringLiteral("responseData"), data.isUndefined() ? QJsonValue() : data}};
            self->queueOrDispatch(++self->m_sequence, response);
        };
    }
    // Copy the handler: it may remove or replace itself while running.
    const ZQBridgeHandler call = handler.value();
    call(message.value(QLatin1String("data")).isUndefined() ? QJsonValue()
                                                            : message.value(QLatin1String("data")),
         reply);
}
