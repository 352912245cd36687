#pragma once

#include "ZQCloudServiceError.h"

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

// A small JSON client of the speech service over a network access of its
// own: no login header, no shared cookies. Made and used on the main thread;
// every callback runs there. Plain http is refused for hosts that are not
// loopback addresses.
class ZQCloudSessionManager : public QObject {
    Q_OBJECT

public:
    using Task = QPointer<QNetworkReply>;
    using Success = std::function<void(Task task, const QVariant& json)>;
    using Failure = std::function<void(Task task, const ZQCloudServiceError& error)>;

    static constexpr double DefaultTimeoutInterval = 30;

    static std::unique_ptr<ZQCloudSessionManager> manager();
    explicit ZQCloudSessionManager(QUrl baseURL = {}, QObject* parent = nullptr);
    ~ZQCloudSessionManager() override;

    // Start a request and return it; none when it could not be made (the
    // failure callback then gets the reason, later).
    Task GET(const QString& path, const QVariant& parameters, Success success, Failure failure);
    Task POST(const QString& path, const QVariant& parameters, Success success, Failure failure);

    // The request for the path resolved against the base URL: GET with the
    // parameters as a query, POST with them as a compact JSON body
    // ("Content-Type: application/json; encoding=utf-8").
    std::optional<QNetworkRequest> requestWithMethod(const QByteArray& method, const QString& urlString,
                                                     const QVariant& parameters, QByteArray* body,
                                                     ZQCloudServiceError* error) const;
    // The key-value encoding of a map; none (and a console line) for anything else.
    static std::optional<QString> queryStringForParameters(const QVariant& parameters);

    void setValue(const QByteArray& value, const QByteArray& field);
    // Cancels every running request (each ends with a cancellation error);
    // later requests fail at once.
    void invalidateAndCancel();

    QUrl baseURL() const { return m_baseURL; }
    void setBaseURL(const QUrl& url) { m_baseURL = url; }
    // Seconds without progress before a request fails.
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }

private:
    Task dataTask(const QByteArray& method, const QString& urlString, const QVariant& parameters,
                  Success success, Failure failure);

    QUrl m_baseURL;
    double m_timeoutInterval = DefaultTimeoutInterval;
    QMap<QByteArray, QByteArray> m_headers;
    QNetworkAccessManager m_session;
    QList<QPointer<QNetworkReply>> m_running;
    bool m_invalidated = false;
};
