/*
 * Sends requests and gives each caller one result or one error. sendRequest creates a task,
 * startAttempt builds and sends the HTTP call, and onReplyFinished sorts its outcome into success
 * or failure. failureHandler may start another attempt on the same task; otherwise the path ends
 * in complete, which calls the completion and disposes of the task. The state of an exchange lives
 * in its task: m_reply names the current attempt, and m_finished lets only the first ending count.
 */
#include "ZQRequestManager.h"

#include "ZQRequestEncoding.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcRequests, "tandeo.requests")

namespace {

enum class Method { Get, Post, Put, Delete, Unknown };

Method methodOf(const QString& text) {
    const QString lower = text.toLower();
    if (lower == u"get")
        return Method::Get;
    if (lower == u"post")
        return Method::Post;
    if (lower == u"put")
        return Method::Put;
    if (lower == u"delete")
        return Method::Delete;
    return Method::Unknown;
}

// A relative URL can be valid for QUrl yet has no host, so it is refused here along with schemes
// other than http and https.
bool isUsableUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// Parameters are added after a query the URL already has: x=1 with {"a":2} becomes x=1&a=2.
// Encoded text in strict mode keeps the escapes as they are, so a %26 inside a value does not turn
// into a separator.
QUrl withQuery(const QString& urlText, const QJsonValue& parameters) {
    const QByteArray query = ZQRequestEncoding::formEncoded(parameters);
    if (query.isEmpty())
        return QUrl(urlText);
    QUrl url(urlText);
    url.setQuery(url.hasQuery() ? url.query(QUrl::FullyEncoded) + u'&' + QString::fromLatin1(query)
                                : QString::fromLatin1(query),
                 QUrl::StrictMode);
    return url;
}

QByteArray jsonText(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return {};
    // A lone value: wrap it to let Qt write it, then take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

// Both header values are computed once, so the application name and version must be set before the
// manager is created.
ZQRequestManager::ZQRequestManager(QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_timers(timers)
    , m_acceptLanguage(ZQRequestEncoding::defaultAcceptLanguage())
    , m_userAgent(ZQRequestEncoding::defaultUserAgent()) {
    // Redirects must not carry the token to a host the platform did not name.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ZQRequestManager::~ZQRequestManager() = default;

ZQRequestManager& ZQRequestManager::sharedManager() {
    return ZQSharedObject<ZQRequestManager>::get();
}

// Parameters after the semicolon are ignored, so text/html; charset=utf-8 is accepted. A missing
// header gives an empty type and is refused.
bool ZQRequestManager::isAcceptedContentType(const QByteArray& contentTypeHeader) {
    const QByteArray mime = contentTypeHeader.split(';').value(0).trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime == "text/javascript" ||
           mime == "text/html" || mime == "text/plain";
}

// Runs for every attempt that reaches the network, so a retry carries the token held at that
// moment. Without a token the Authorization header is left out, not sent empty.
QNetworkRequest ZQRequestManager::managerForRequest(const ZQRequest& request, const QUrl& url) const {
    QNetworkRequest http(url);
    if (request.serializeType() == ZQRequest::Form)
        http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!m_token.isEmpty())
        http.setRawHeader("Authorization", m_token.toUtf8());
    http.setRawHeader("Accept-Language", m_acceptLanguage);
    http.setRawHeader("User-Agent", m_userAgent);
    return http;
}

// Must be called on the main thread. A null request or context returns null and the completion is
// not called. The returned pointer becomes null once the task is deleted, so callers must test it
// before use.
QPointer<ZQRequestTask> ZQRequestManager::sendRequest(ZQRequestPtr request, QObject* context,
                                                      Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_ASSERT_X(context, "ZQRequestManager", "a request needs the context its completion belongs to");
    if (!request || !context)
        return nullptr;
    // An unsupported method is refused before a task exists, so no retry applies and null is
    // returned. Plugins still see a start and a finish, and the completion still gets the error.
    if (methodOf(request->method()) == Method::Unknown) {
        for (const auto& plugin : request->plugins())
            plugin->requestWillSend(*request);
        const ZQRequestError error = ZQRequestError::urlLoading(ZQRequestError::UnsupportedMethod);
        qCWarning(lcRequests) << "unsupported method" << request->method() << "for"
                              << urlForRequest(*request);
        for (const auto& plugin : request->plugins())
            plugin->requestDidFinish(*request, error);
        ZQMainThread::post(context, [completion = std::move(completion), error] {
            if (completion)
                completion(QVariant(), error);
        });
        return nullptr;
    }
    auto* task = new ZQRequestTask(this, std::move(request), context, std::move(completion));
    // When the context is destroyed there is nobody left to take the result, so the exchange is
    // cancelled.
    connect(context, &QObject::destroyed, task, &ZQRequestTask::cancel);
    startAttempt(task);
    return task;
}

// Runs once for the first try and once for each retry, so plugins get requestWillSend every time.
// Method and URL text are read before the plugins run; parameters, headers and body are read after
// them.
void ZQRequestManager::startAttempt(ZQRequestTask* task) {
    const ZQRequest& request = *task->m_request;
    const Method method = methodOf(request.method());
    const QString urlText = urlForRequest(request);
    for (const auto& plugin : request.plugins())
        plugin->requestWillSend(request);

    const bool queryCarriesParameters = method == Method::Get || method == Method::Delete;
    const QUrl url = queryCarriesParameters ? withQuery(urlText, request.parameters()) : QUrl(urlText);
    // A bad URL goes straight to finishWithFailure and so uses up no retries.
    if (urlText.isEmpty() || !isUsableUrl(url)) {
        ZQMainThread::post(task, [this, task] {
            finishWithFailure(task, ZQRequestError::urlLoading(ZQRequestError::BadUrl));
        });
        return;
    }

    QNetworkRequest http = managerForRequest(request, url);
    QNetworkReply* reply = nullptr;
    switch (method) {
    case Method::Get:
        reply = m_network.get(http);
        break;
    case Method::Delete:
        reply = m_network.deleteResource(http);
        break;
    case Method::Post:
    case Method::Put: {
        QByteArray body;
        // On a POST, files take precedence over the serialize type, and the parameters become form
        // parts beside them. The boundary in the header must be the one used in the body, or the
        // receiver cannot split the parts.
        if (method == Method::Post && !request.formData().isEmpty()) {
            const QByteArray boundary = ZQRequestEncoding::makeBoundary();
            http.setRawHeader("Content-Type", ZQRequestEncoding::multipartContentType(boundary));
            body = ZQRequestEncoding::multipartBody(boundary, request.parameters(), request.formData());
        } else if (request.serializeType() == ZQRequest::Json) {
            http.setRawHeader("Content-Type", "application/json");
            body = jsonText(request.parameters());
        } else {
            http.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
            body = ZQRequestEncoding::formEncoded(request.parameters());
        }
        reply = method == Method::Post ? m_network.post(http, body) : m_network.put(http, body);
        break;
    }
    case Method::Unknown:
        return;
    }

    // m_reply must be set before the signals are connected, because the handlers compare against
    // it. Clearing m_timedOut keeps a time-out of the previous attempt from being charged to this
    // one.
    task->m_reply = reply;
    task->m_timedOut = false;
    // Seconds become milliseconds: 60 gives 60000. The limit of one day gives 86400000, which
    // still fits an int.
    startTimeout(task, int(qBound(0.0, request.timeout(), 24.0 * 3600) * 1000));
    // The time-out counts silence, as the platform's HTTP client does, not the
    // whole exchange: every sign of progress (the reply's headers, bytes moving
    // either way) starts it again, so a large list that keeps arriving is
    // never cut off while a stalled one still ends.
    const auto progressed = [this, task, reply] {
        // Signals of an earlier reply must not extend the current attempt, and a timer that has
        // been stopped must not be started again.
        if (task->m_reply == reply && task->m_timeout.isActive())
            startTimeout(task, task->m_timeout.interval());
    };
    connect(reply, &QNetworkReply::metaDataChanged, task, progressed);
    connect(reply, &QNetworkReply::downloadProgress, task, progressed);
    connect(reply, &QNetworkReply::uploadProgress, task, progressed);
    connect(reply, &QNetworkReply::finished, task, [this, task, reply] { onReplyFinished(task, reply); });
}

void ZQRequestManager::onReplyFinished(ZQRequestTask* task, QNetworkReply* reply) {
    // Comes before the checks so that an ignored reply is freed as well. Deletion is deferred
    // because this runs inside the reply's own signal.
    reply->deleteLater();
    if (task->m_reply != reply || task->m_finished)
        return;
    // Cleared before any handler runs, since failureHandler may start a new attempt that stores
    // its own reply here.
    task->m_reply = nullptr;
    task->m_timeout.stop();

    // Cancellation and time-out are tested before the reply's own error, because an aborted reply
    // reports itself as cancelled in both cases. A cancelled task skips the retries; a timed-out
    // one may use them.
    if (task->m_cancelled) {
        finishWithFailure(task, ZQRequestError::network(QNetworkReply::OperationCanceledError,
                                                        QStringLiteral("Operation canceled")));
        return;
    }
    if (task->m_timedOut) {
        failureHandler(task, ZQRequestError::network(QNetworkReply::TimeoutError,
                                                     QStringLiteral("The request timed out")));
        return;
    }
    // Checked ahead of error() because Qt also reports statuses such as 404 as network errors; in
    // this order they become StatusOutOfRange. A status of 0 means no HTTP response arrived, and
    // error() then tells why.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        failureHandler(task, ZQRequestError::urlLoading(ZQRequestError::StatusOutOfRange));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failureHandler(task, ZQRequestError::network(reply->error(), reply->errorString()));
        return;
    }
    const QByteArray body = reply->readAll();
    QJsonValue decoded(QJsonValue::Undefined);
    // An empty body, as with status 204, needs no content type and leaves the value undefined. The
    // request's validity test then decides; the default one refuses it.
    if (!body.trimmed().isEmpty()) {
        if (!isAcceptedContentType(reply->rawHeader("Content-Type"))) {
            failureHandler(task, ZQRequestError::serialization(
                                     ZQRequestError::UnacceptableContentType,
                                     QStringLiteral("unacceptable content type: %1")
                                         .arg(QString::fromLatin1(reply->rawHeader("Content-Type")))));
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            failureHandler(task,
                           ZQRequestError::serialization(ZQRequestError::NotJson, parseError.errorString()));
            return;
        }
        decoded = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    successHandler(task, decoded);
}

// The validity test comes first, so the data of a refused reply is not parsed. With the default
// test {"code":500} ends as InvalidReply, without a retry.
void ZQRequestManager::successHandler(ZQRequestTask* task, const QJsonValue& decoded) {
    ZQRequest& request = *task->m_request;
    if (!request.validResponse(decoded)) {
        complete(task, QVariant(), ZQRequestError::urlLoading(ZQRequestError::InvalidReply));
        return;
    }
    complete(task, request.parseJSON(request.jsonObjectFromResponseObject(decoded)), std::nullopt);
}

void ZQRequestManager::failureHandler(ZQRequestTask* task, const ZQRequestError& error) {
    const ZQRequest& request = *task->m_request;
    // A retry count of 2 allows three attempts: m_retriesMade goes from 0 to 1 to 2, and the third
    // failure is final. Plugins receive the number of the coming retry, starting at 1, and the new
    // attempt starts without a delay.
    if (task->m_retriesMade < request.retryCount()) {
        ++task->m_retriesMade;
        for (const auto& plugin : request.plugins())
            plugin->requestWillRetry(request, task->m_retriesMade);
        startAttempt(task);
        return;
    }
    finishWithFailure(task, error);
}

void ZQRequestManager::finishWithFailure(ZQRequestTask* task, const ZQRequestError& error) {
    // Tested here as well as in complete, so that plugins are not told of a second ending.
    if (task->m_finished)
        return;
    for (const auto& plugin : task->m_request->plugins())
        plugin->requestDidFinish(*task->m_request, error);
    complete(task, QVariant(), error);
}

void ZQRequestManager::complete(ZQRequestTask* task, const QVariant& result,
                                const std::optional<ZQRequestError>& error) {
    if (task->m_finished)
        return;
    // Set before the completion is posted, so another ending that arrives in between finds the
    // task closed.
    task->m_finished = true;
    task->m_timeout.stop();
    // The task is released inside the posted call because the completion is read from it there. If
    // the context is gone the completion is skipped, but the task is still deleted.
    ZQMainThread::post(this, [task, result, error] {
        if (task->m_completion && task->m_context)
            task->m_completion(result, error);
        task->deleteLater();
    });
}

void ZQRequestManager::startTimeout(ZQRequestTask* task, int ms) {
    task->m_timeout.start(ms, false, [task] {
        // The flag must be set before abort, which can emit finished before it returns;
        // onReplyFinished then reads the flag and reports a time-out instead of a cancellation.
        task->m_timedOut = true;
        if (task->m_reply)
            task->m_reply->abort();
    });
}
