#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the local server answers one request with: a file (streamed from
// disk, with byte ranges), a redirect, or a status with a small body.
struct ZQHttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The file of a file response.
    QString filePath;
    QByteArray body;

    static ZQHttpResponse file(const QString& path);
    // 302 with the location.
    static ZQHttpResponse redirect(const QByteArray& location);
    static ZQHttpResponse withStatus(int code);

    bool isFile() const { return !filePath.isEmpty(); }
    // Sets the header, replacing one of the same name (names compared without case).
    void setHeaderField(const QByteArray& name, const QByteArray& value);
    QByteArray headerField(const QByteArray& name) const;

    static QByteArray reasonPhrase(int status);
    // An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
    static QByteArray httpDate(qint64 secondsSince1970);
};

// A Range header applied to a body of a known size. Only a single range is
// served: several ranges or another unit give the whole body; a "bytes" range
// that is malformed or lies beyond the body cannot be satisfied.
struct ZQHttpRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = 0;

    static ZQHttpRange parse(const QByteArray& header, qint64 size);
    qint64 length() const { return last - first + 1; }
};
