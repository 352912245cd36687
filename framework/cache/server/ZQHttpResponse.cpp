/*
 * Builds the answers a connection sends and supplies the pieces it needs while writing them. The
 * factories only fill in a status, a header or a path; the connection opens the file when it sends
 * the answer. It then takes the file's time to httpDate() and its size to ZQHttpRange::parse(),
 * and may change the status to 206, 404 or 416 before asking for the reason phrase.
 */
#include "ZQHttpResponse.h"

#include <cstdio>
#include <ctime>

ZQHttpResponse ZQHttpResponse::file(const QString& path) {
    ZQHttpResponse response;
    response.filePath = path;
    return response;
}

ZQHttpResponse ZQHttpResponse::redirect(const QByteArray& location) {
    ZQHttpResponse response;
    response.status = 302;
    response.setHeaderField("Location", location);
    return response;
}

ZQHttpResponse ZQHttpResponse::withStatus(int code) {
    ZQHttpResponse response;
    response.status = code;
    return response;
}

// Names match without regard to case, and a match keeps its place and its first spelling, so
// setting "content-type" after "Content-Type" replaces the value instead of sending the field
// twice.
void ZQHttpResponse::setHeaderField(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray ZQHttpResponse::headerField(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// The connection also uses this text as the body of its refusals and of a 404, so a change here
// shows up there too.
QByteArray ZQHttpResponse::reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 416:
        return "Requested Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Unknown";
    }
}

QByteArray ZQHttpResponse::httpDate(qint64 secondsSince1970) {
    // Files are answered again and again with the same time: each thread
    // keeps the last one it wrote.
    thread_local qint64 lastSeconds = -1;
    thread_local QByteArray lastText;
    if (secondsSince1970 == lastSeconds)
        return lastText;
    // HTTP dates use English names whatever the locale, hence the tables. Time 0 gives "Thu, 01
    // Jan 1970 00:00:00 GMT".
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t time = time_t(secondsSince1970);
    struct tm utc {};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday % 7],
                  utc.tm_mday, months[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    lastSeconds = secondsSince1970;
    lastText = QByteArray(text);
    return lastText;
}

// A Part result keeps 0 <= first <= last < size, which the connection relies on when it sets the
// file offset and counts the bytes to send.
ZQHttpRange ZQHttpRange::parse(const QByteArray& header, qint64 size) {
    ZQHttpRange range;
    const QByteArray value = header.trimmed();
    // Another unit is not ours to serve, and several ranges are served whole.
    if (!value.startsWith("bytes="))
        return range;
    const QByteArray rangeText = value.mid(6).trimmed();
    if (rangeText.contains(','))
        return range;
    // Past this point a range that cannot be served, malformed ones included,
    // is answered 416, as nginx answers it.
    range.kind = Kind::Unsatisfiable;
    const qsizetype dash = rangeText.indexOf('-');
    if (dash < 0)
        return range;
    const QByteArray firstText = rangeText.left(dash).trimmed();
    const QByteArray lastText = rangeText.mid(dash + 1).trimmed();
    const auto number = [](const QByteArray& text, qint64* out) {
        // At most 18 digits, so the conversion below cannot overflow.
        if (text.isEmpty() || text.size() > 18)
            return false;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
        }
        *out = text.toLongLong();
        return true;
    };
    qint64 first = 0;
    qint64 last = 0;
    if (firstText.isEmpty()) {
        // The last N bytes.
        if (!number(lastText, &last) || last == 0 || size == 0)
            return range;
        range.kind = Kind::Part;
        // With a size of 1000, "-200" gives 800 to 999, and "-2000" is held at 0 and gives the
        // whole file.
        range.first = qMax<qint64>(0, size - last);
        range.last = size - 1;
        return range;
    }
    if (!number(firstText, &first))
        return range;
    // An open end such as "500-" runs to the last byte. It skips the order check because the size
    // check below catches a start past the end; an empty file fails there for any start.
    if (lastText.isEmpty())
        last = size - 1;
    else if (!number(lastText, &last) || last < first)
        return range;
    if (first >= size)
        return range;
    range.kind = Kind::Part;
    range.first = first;
    // An end past the file is cut back, not refused: "900-5000" of 1000 bytes gives 900 to 999.
    range.last = qMin(last, size - 1);
    return range;
}
