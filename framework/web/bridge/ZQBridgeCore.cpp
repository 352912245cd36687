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
    m_startupQueue = Messages();
    m_replies.clear();
    m_delivered.clear();
    m_callbackCounter = 0;
    ++m_epoch;
    m_underWay.clear();
    m_flushPending = false;
    // The page script's alert-box time-out is switched off for every document.
    callHandler(DisableSafetyTimeoutHandler);
}

void ZQBridgeCore::documentChanged() {
    if (!m_startupQueue)
        m_startupQueue = Messages();
    // Replies owed by the old document never come. Messages it refused, or
    // that still wait, keep theirs for the new document's answer.
    for (const QString& callbackId : std::as_const(m_delivered))
        m_replies.remove(callbackId);
    m_delivered.clear();
    // Every document needs the alert-box time-out switched off again.
    bool hasSwitch = false;
    for (const QJsonObject& message : std::as_const(*m_startupQueue))
        hasSwitch |= message.value(QLatin1String("handlerName")).toString() == DisableSafetyTimeoutHandler;
    if (!hasSwitch)
        m_startupQueue->insert(0, QJsonObject{{QStringLiteral("handlerName"), DisableSafetyTimeoutHandler}});
}

void ZQBridgeCore::renderProcessEnded() {
    // The dead renderer answers none of the scripts it was given; whether it
    // ran them is unknown, and the document they were for is gone with it.
    ++m_epoch;
    m_flushPending = false;
    documentChanged();
    for (const Messages& messages : std::as_const(m_underWay))
        for (auto it = messages.cbegin(); it != messages.cend(); ++it)
            enqueue(it.key(), it.value());
    m_underWay.clear();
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
    if (m_startupQueue || m_flushPending)
        enqueue(sequence, message);
    else if (m_batch)
        m_batch->insert(sequence, message);
    else
        deliver(Messages{{sequence, message}}, false);
}

void ZQBridgeCore::enqueue(quint64 sequence, const QJsonObject& message) {
    if (!m_startupQueue)
        m_startupQueue = Messages();
    m_startupQueue->insert(sequence, message);
    if (m_startupQueue->size() > MaxQueuedMessages) {
        const QJsonObject dropped = m_startupQueue->take(m_startupQueue->firstKey());
        const QString callbackId = dropped.value(QLatin1String("callbackId")).toString();
        m_replies.remove(callbackId);
        m_delivered.remove(callbackId);
        qCWarning(lcBridge) << "startup queue full; dropped the oldest message for"
                            << dropped.value(QLatin1String("handlerName")).toString();
    }
}

void ZQBridgeCore::sendNowOrQueue(const Messages& messages) {
    if (messages.isEmpty())
        return;
    if (m_startupQueue || m_flushPending) {
        for (auto it = messages.cbegin(); it != messages.cend(); ++it)
            enqueue(it.key(), it.value());
    } else {
        deliver(messages, false);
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

void ZQBridgeCore::deliver(const Messages& messages, bool opening) {
    const QString origin = m_host->trustedOrigin();
    if (origin.isEmpty()) {
        // The page shown is not one native code talks to: what it would have
        // been given waits for the next page that loads the page script.
        documentChanged();
        for (auto it = messages.cbegin(); it != messages.cend(); ++it)
            enqueue(it.key(), it.value());
        return;
    }
    QStringList texts;
    texts.reserve(messages.size());
    for (const QJsonObject& message : messages)
        texts.append(
            u'\'' +
            escapeForScript(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))) +
            u'\'');
    // The script refuses when the document now in the main frame is not of
    // the trusted origin (the main frame changed since it was checked) or has
    // no open page script (a new document is loading): the messages then wait
    // for the next document. One evaluation delivers them all in order, so
    // nothing sent later can overtake them.
    const QString script =
        QStringLiteral("(function(o,list){var b=window.WebViewJavascriptBridge;"
                       "if(location.origin!==o||!b||!b._isOpen){return 0;}%1"
                       "for(var i=0;i<list.length;i++){b._handleMessageFromNative(list[i]);}"
                       "return b._queueWaiting()?2:1;})('%2',[%3]);")
            .arg(opening ? QStringLiteral("b._open();") : QStringLiteral("if(!b._isOpen()){return 0;}"),
                 escapeForScript(origin), texts.join(u','));
    const quint64 delivery = ++m_deliveryCounter;
    m_underWay.insert(delivery, messages);
    const quint64 evaluation = ++m_evaluationCounter;
    m_host->evaluateScript(script, [weak = weakSelf(), epoch = m_epoch, delivery, evaluation,
                                    messages](const QVariant& outcome) {
        if (ZQBridgeCore* self = lock(weak))
            self->deliveryDone(epoch, delivery, evaluation, messages, outcome);
    });
}

void ZQBridgeCore::deliveryDone(quint64 epoch, quint64 delivery, quint64 evaluation, const Messages& messages,
                                const QVariant& outcome) {
    const bool current = epoch == m_epoch;
    if (current)
        m_underWay.remove(delivery);
    bool isNumber = false;
    const int answer = outcome.toInt(&isNumber);
    if (outcome.isValid() && isNumber && answer == int(Delivery::Refused)) {
        // They wait again, and so do their reply functions.
        for (const QJsonObject& message : messages)
            m_delivered.remove(message.value(QLatin1String("callbackId")).toString());
        if (current) {
            // The document there now has not loaded the page script yet.
            documentChanged();
            for (auto it = messages.cbegin(); it != messages.cend(); ++it)
                enqueue(it.key(), it.value());
        } else {
            // A document that has gone refused them; the one there now gets them.
            sendNowOrQueue(messages);
        }
    } else {
        // Taken, or of unknown fate: an answer to them is owed by the document
        // that took them.
        for (const QJsonObject& message : messages) {
            const QString callbackId = message.value(QLatin1String("callbackId")).toString();
            if (m_replies.contains(callbackId))
                m_delivered.insert(callbackId);
        }
        if (outcome.isValid() && isNumber && answer == int(Delivery::DeliveredQueueWaiting))
            fetchQueueIfNotSince(evaluation);
    }
    if (m_flushPending && m_underWay.isEmpty())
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
    if (isBridgeLoadedUrl(url))
        injectPageScript();
    else if (isQueueMessageUrl(url))
        fetchQueue();
    else
        qCWarning(lcBridge) << "unknown bridge command" << url.host();
}

void ZQBridgeCore::fetchQueue() {
    const QString origin = m_host->trustedOrigin();
    if (origin.isEmpty())
        return;
    // The page answers with its oldest messages and whether more wait; a page
    // of another origin than the trusted one is not read.
    const QString script =
        QStringLiteral("(function(o){var b=window.WebViewJavascriptBridge;"
                       "if(location.origin!==o||!b||!b._fetchQueue){return null;}"
                       "var text=b._fetchQueue();return [text,b._queueWaiting()];})('%1');")
            .arg(escapeForScript(origin));
    const quint64 evaluation = ++m_evaluationCounter;
    m_lastFetch = evaluation;
    m_host->evaluateScript(script, [weak = weakSelf(), evaluation](const QVariant& answer) {
        ZQBridgeCore* self = lock(weak);
        if (!self)
            return;
        const QVariantList parts = answer.toList();
        self->handleMessagesFromPage(parts.value(0));
        if (parts.value(1).toBool())
            self->fetchQueueIfNotSince(evaluation);
    });
}

void ZQBridgeCore::fetchQueueIfNotSince(quint64 evaluation) {
    if (m_lastFetch <= evaluation)
        fetchQueue();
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
    // The frame runs scripts and answers them in order: what was sent before
    // this point has answered by the time the page script has, unless it went
    // to a frame that is gone with its document and will never answer.
    ++m_epoch;
    // Until they answer, what they carried counts as taken by the old document.
    for (const Messages& messages : std::as_const(m_underWay))
        for (const QJsonObject& message : messages) {
            const QString callbackId = message.value(QLatin1String("callbackId")).toString();
            if (m_replies.contains(callbackId))
                m_delivered.insert(callbackId);
        }
    m_underWay.clear();
    ++m_evaluationCounter;
    m_host->evaluateScript(pageScript(), [weak = weakSelf()](const QVariant& installed) {
        ZQBridgeCore* self = lock(weak);
        if (!self)
            return;
        // The script answers true when it installed the bridge object in a
        // document that had none: earlier replies belonged to an older document.
        if (installed.toBool())
            self->documentChanged();
        self->m_flushPending = true;
        if (self->m_underWay.isEmpty())
            self->flushStartupQueue();
    });
}

void ZQBridgeCore::flushStartupQueue() {
    m_flushPending = false;
    if (!m_startupQueue)
        return;
    const Messages queued = *m_startupQueue;
    m_startupQueue.reset();
    // One evaluation opens the page script and delivers everything in order.
    deliver(queued, true);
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
    // Answers given while the messages are handled go to the page in one
    // evaluation: a burst of calls costs the page one delivery, not one each.
    const bool outermost = !m_batch;
    if (outermost)
        m_batch = Messages();
    for (const QJsonValue& element : top.toArray()) {
        if (!element.isObject()) {
            qCWarning(lcBridge) << "invalid page message of type" << element.type();
            continue;
        }
        handlePageMessage(element.toObject());
    }
    if (outermost) {
        const Messages batch = std::move(*m_batch);
        m_batch.reset();
        sendNowOrQueue(batch);
    }
}

void ZQBridgeCore::handlePageMessage(const QJsonObject& message) {
    const QJsonValue responseId = message.value(QLatin1String("responseId"));
    if (!responseId.isUndefined()) {
        const ZQBridgeReply reply = m_replies.take(responseId.toString());
        m_delivered.remove(responseId.toString());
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
