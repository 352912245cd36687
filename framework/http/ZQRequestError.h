#pragma once

#include <QNetworkReply>
#include <QString>

// Why an exchange did not give a result. Errors are values: the completion
// receives one instead of a result.
struct ZQRequestError {
    enum class Domain {
        // The platform's own verdicts on a reply, and the sender's refusals.
        UrlLoading,
        // The HTTP client's error (code: QNetworkReply::NetworkError).
        Network,
        // A reply the JSON decoder would not take.
        Serialization,
    };

    // Codes of the UrlLoading domain.
    static constexpr int StatusOutOfRange = 9999; // HTTP status outside 200-299
    static constexpr int InvalidReply = 8888;     // the request's validity test said no
    static constexpr int BadUrl = -1000;          // empty text or not an absolute URL
    static constexpr int UnsupportedMethod = -1002;

    // Codes of the Serialization domain.
    static constexpr int UnacceptableContentType = 1;
    static constexpr int NotJson = 2;

    Domain domain = Domain::UrlLoading;
    int code = 0;
    // Only the HTTP client's errors carry a text; the platform's verdicts carry none.
    QString message;

    static ZQRequestError urlLoading(int code) { return {Domain::UrlLoading, code, {}}; }
    static ZQRequestError network(QNetworkReply::NetworkError code, const QString& message) {
        return {Domain::Network, int(code), message};
    }
    static ZQRequestError serialization(int code, const QString& message) {
        return {Domain::Serialization, code, message};
    }

    bool isCancellation() const {
        return domain == Domain::Network && code == int(QNetworkReply::OperationCanceledError);
    }
    bool operator==(const ZQRequestError& other) const {
        return domain == other.domain && code == other.code;
    }
};
