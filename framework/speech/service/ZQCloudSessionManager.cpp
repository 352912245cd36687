/*
 * Turns a method, a path and parameters into a checked request, sends it and hands the parsed JSON
 * to one of two callbacks. GET and POST both go through dataTask, which has requestWithMethod
 * build the request and tracks the reply in m_running until it finishes. A request that cannot be
 * built reports its failure later, through the main thread's queue, never inside the call. The
 * running list serves cancellation: invalidateAndCancel lets the callbacks run, while the
 * destructor silences them.
 */
#include "ZQCloudSessionManager.h"

#include "ZQCloudSpeechEncoding.h"
#include "platform/threading/ZQMainThread.h"
#include "platform/threading/ZQThreadCheck.h"
#include "speech/websocket/ZQCloudWebSocket.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcSpeechSession, "tandeo.speech.session")

namespace {

// Code 1 stands for an unusable URL, 2 for plain http to a host that is not loopback and 3 for
// parameters that cannot become JSON.
ZQCloudServiceError requestError(qint64 code, const QString& description) {
    return {QString::fromLatin1(ZQCloudServiceError::RequestDomain), code, description};
}

} // namespace

std::unique_ptr<ZQCloudSessionManager> ZQCloudSessionManager::manager() {
    return std::make_unique<ZQCloudSessionManager>();
}

ZQCloudSessionManager::ZQCloudSessionManager(QUrl baseURL, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL)) {
    // Redirects are followed, but not from https to http.
    m_session.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ZQCloudSessionManager::~ZQCloudSessionManager() {
    // No callback runs for requests that end with their manager.
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_running)) {
        if (reply) {
            // Abort emits finished at once, so without disconnecting first the handler would run
            // the callbacks and change m_running in the middle of this loop.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

ZQCloudSessionManager::Task ZQCloudSessionManager::GET(const QString& path, const QVariant& parameters,
                                                       Success success, Failure failure) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return dataTask("GET", path, parameters, std::move(success), std::move(failure));
}

ZQCloudSessionManager::Task ZQCloudSessionManager::POST(const QString& path, const QVariant& parameters,
                                                        Success success, Failure failure) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return dataTask("POST", path, parameters, std::move(success), std::move(failure));
}

std::optional<QString> ZQCloudSessionManager::queryStringForParameters(const QVariant& parameters) {
    if (parameters.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcSpeechSession) << "Parameters is not NSDictionary class!";
        return std::nullopt;
    }
    return ZQCloudSpeech::urlEncodedKeyValueString(parameters.toMap());
}

std::optional<QNetworkRequest> ZQCloudSessionManager::requestWithMethod(const QByteArray& method,
                                                                        const QString& urlString,
                                                                        const QVariant& parameters,
                                                                        QByteArray* body,
                                                                        ZQCloudServiceError* error) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    auto fail = [error](const ZQCloudServiceError& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // A relative path follows the usual URL rules: with a base path of "/v2/", "score" gives
    // "/v2/score" but "/score" gives "/score". A full URL replaces the base, which is why the
    // checks below look at the resolved URL. With an empty base, a relative path has no scheme and
    // fails.
    QUrl url = m_baseURL.resolved(QUrl(urlString));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return fail(requestError(1, QStringLiteral("\"%1\" is no http or https URL").arg(url.toString())));
    if (scheme == QLatin1String("http") && !ZQCloudWebSocket::isLoopbackHost(url.host()))
        return fail(
            requestError(2, QStringLiteral("plain http is only allowed to loopback hosts; use https: %1")
                                .arg(url.toString())));

    QByteArray content;
    if (method == "GET") {
        // Parameters that are no map, or an empty map, do not fail a GET; it is sent without an
        // added query.
        if (const std::optional<QString> query = queryStringForParameters(parameters);
            query && !query->isEmpty())
            url = QUrl(url.toString(QUrl::FullyEncoded) + '?' + *query, QUrl::StrictMode);
    } else if (method == "POST") {
        const QJsonDocument document = QJsonDocument::fromVariant(parameters);
        // An invalid variant means no parameters and gives an empty body. A valid one that is
        // neither map nor list, such as a plain text, gives a null document and is refused.
        if (document.isNull() && parameters.isValid())
            return fail(requestError(3, QStringLiteral("the parameters are no JSON object or array")));
        content = document.isNull() ? QByteArray() : document.toJson(QJsonDocument::Compact);
    }

    QNetworkRequest request(url);
    // The interval is in seconds and Qt takes milliseconds: 30 becomes 30000.
    request.setTransferTimeout(int(m_timeoutInterval * 1000));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (method == "POST")
        request.setRawHeader("Content-Type", "application/json; encoding=utf-8");
    // Headers already on the request win, so a Content-Type set through setValue does not replace
    // the JSON one of a POST.
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        if (!request.hasRawHeader(it.key()))
            request.setRawHeader(it.key(), it.value());
    }
    if (body)
        *body = content;
    return request;
}

ZQCloudSessionManager::Task ZQCloudSessionManager::dataTask(const QByteArray& method,
                                                            const QString& urlString,
                                                            const QVariant& parameters, Success success,
                                                            Failure failure) {
    ZQCloudServiceError error;
    QByteArray body;
    std::optional<QNetworkRequest> request;
    // Checked before the request is built, so after invalidation even a bad URL is reported as a
    // cancellation.
    if (m_invalidated)
        error = {QString::fromLatin1(ZQCloudServiceError::NetworkDomain),
                 QNetworkReply::OperationCanceledError, QStringLiteral("the session was cancelled")};
    else
        request = requestWithMethod(method, urlString, parameters, &body, &error);
    if (!request) {
        qCWarning(lcSpeechSession).noquote() << method << urlString << "not sent:" << error.description;
        // Posted so that the caller has its return value before the failure callback runs. The
        // callback gets a null task, as no reply exists.
        ZQMainThread::post(this, [failure = std::move(failure), error] {
            if (failure)
                failure(nullptr, error);
        });
        return nullptr;
    }

    QNetworkReply* reply = m_session.sendCustomRequest(*request, method, body);
    m_running.append(reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, success = std::move(success), failure = std::move(failure)] {
                // Removed before the callbacks run, so one that cancels the session does not abort
                // this finished reply. deleteLater keeps the reply alive while they use the task,
                // and while its own signal is still being delivered.
                m_running.removeAll(reply);
                reply->deleteLater();
                const Task task(reply);
                // Qt also sets an error for HTTP statuses such as 404. With a status present the
                // service did answer, so its body is still parsed; only a failure without any
                // status is reported as a network error here.
                const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
                if (reply->error() != QNetworkReply::NoError && !answered) {
                    if (failure)
                        failure(task, {QString::fromLatin1(ZQCloudServiceError::NetworkDomain),
                                       reply->error(), reply->errorString()});
                    return;
                }
                QJsonParseError parseError;
                // An empty body is no JSON either and ends as a parse error.
                const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
                if (parseError.error != QJsonParseError::NoError) {
                    if (failure)
                        failure(task, {QString::fromLatin1(ZQCloudServiceError::ParseDomain),
                                       parseError.error, parseError.errorString()});
                    return;
                }
                // A JSON answer counts as success whatever its HTTP status, so the callback has to
                // judge the content itself.
                if (success)
                    success(task, document.toVariant());
            });
    return reply;
}

void ZQCloudSessionManager::setValue(const QByteArray& value, const QByteArray& field) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A later value for the same field replaces the earlier one, and it affects only requests
    // built afterwards.
    m_headers.insert(field, value);
}

void ZQCloudSessionManager::invalidateAndCancel() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Set before the aborts: their callbacks run inside this call, and a request one of them
    // starts is then refused instead of escaping the cancellation.
    m_invalidated = true;
    // Each abort makes the finished handler remove its reply from m_running, so the loop walks a
    // copy.
    const QList<QPointer<QNetworkReply>> running = m_running;
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply)
            reply->abort();
    }
}
