#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The head of one HTTP/1.x request as the local server takes it: an
// origin-form target ("/path?query") of visible ASCII, header names in lower
// case, a Host for HTTP/1.1, and no transfer coding.
struct ZQHttpRequestHead {
    QByteArray method;
    // The target as sent, percent escapes and all.
    QByteArray target;
    // 0 for HTTP/1.0, 1 for HTTP/1.1.
    int minorVersion = 1;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;

    // The first value of the header (name in lower case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 only when
    // told to keep it.
    bool keepAlive() const;
    // The target before its first "?", and what follows it.
    QByteArray path() const;
    QByteArray query() const;
    // The Host header's name without its port, in lower case.
    QString host() const;
    // The query's items in their order, each name and value percent-decoded.
    QList<QPair<QString, QString>> queryItems() const;
};

namespace ZQHttpRequestParser {

// The longest head taken; a longer one is answered with 431.
constexpr qsizetype MaxHeadSize = 16 * 1024;

enum class Status {
    // More bytes are needed.
    Incomplete,
    Complete,
    // 400: not a request this server takes.
    BadRequest,
    // 431: no end of the head within MaxHeadSize.
    HeadTooLarge,
    // 501: a transfer coding.
    NotImplemented,
};

struct Result {
    Status status = Status::Incomplete;
    ZQHttpRequestHead head;
    // Bytes of the buffer the head took (with its blank line).
    qsizetype consumed = 0;
};

// Reads the head at the start of the buffer.
Result parse(QByteArrayView buffer);

} // namespace ZQHttpRequestParser
