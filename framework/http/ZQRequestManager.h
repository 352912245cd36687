#pragma once

#include "ZQRequest.h"
#include "ZQRequestTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

// The sender of every platform API call. Each exchange is configured anew
// (token header, time-out, body kind), its reply checked (HTTP status, JSON,
// the request's validity test) and its completion called exactly once, on the
// main thread, with a result or an error. Use it from the main thread.
class ZQRequestManager : public QObject {
    Q_OBJECT
public:
    using Completion = ZQRequestTask::Completion;

    // The timers end an exchange whose silence outlasts its request's time-out.
    explicit ZQRequestManager(QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQRequestManager() override;

    // The program's sender; the logged-in user hands it the login token.
    static ZQRequestManager& sharedManager();

    // An empty token means none: then no "Authorization" header is sent.
    void setTokenAuthentication(const QString& token) { m_token = token; }
    QString getToken() const { return m_token; }

    // Starts the exchange and returns its task. The completion runs only while
    // `context` lives; when the context goes first the exchange is cancelled.
    // A method other than get, post, put and delete sends nothing and returns
    // no task, but the completion still runs, with the UnsupportedMethod error.
    QPointer<ZQRequestTask> sendRequest(ZQRequestPtr request, QObject* context, Completion completion);

    // The request's URL text.
    QString urlForRequest(const ZQRequest& request) const { return request.requestUrl(); }
    // The HTTP request of one attempt: URL (with the query of a GET or DELETE),
    // token, default headers, cache policy.
    QNetworkRequest managerForRequest(const ZQRequest& request, const QUrl& url) const;

    static bool isAcceptedContentType(const QByteArray& contentTypeHeader);

private:
    friend class ZQRequestTask;
    void startAttempt(ZQRequestTask* task);
    void onReplyFinished(ZQRequestTask* task, QNetworkReply* reply);
    void successHandler(ZQRequestTask* task, const QJsonValue& decoded);
    // Retries when the request asks for it, else ends the exchange.
    void failureHandler(ZQRequestTask* task, const ZQRequestError& error);
    void finishWithFailure(ZQRequestTask* task, const ZQRequestError& error);
    void complete(ZQRequestTask* task, const QVariant& result, const std::optional<ZQRequestError>& error);
    void startTimeout(ZQRequestTask* task, int ms);

    ZQTimerSource& m_timers;
    QNetworkAccessManager m_network;
    QString m_token;
    QByteArray m_acceptLanguage;
    QByteArray m_userAgent;
};
