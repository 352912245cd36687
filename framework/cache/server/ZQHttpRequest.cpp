/*
 * Turns the bytes at the front of a connection's buffer into a checked request head. The parser
 * keeps no state between calls: while it reports an incomplete head, the caller appends bytes and
 * parses again from the start. It first finds the blank line that ends the head, then checks the
 * request line, then each header line, working on views of the buffer. The head's own methods work
 * out path, host, query items and keep-alive from the stored target and headers each time they are
 * called.
 */
#include "ZQHttpRequest.h"

#include <QUrl>

namespace {

// The characters HTTP allows in a token, here a method or a header name. Space and colon are not
// among them, so "Host :" with a space before its colon is refused as a name.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible ASCII only: no spaces, no controls, no bytes above 0x7e.
bool isVisibleAscii(QByteArrayView text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

// A field value may hold tabs and bytes above 0x7f, but no other control.
bool isFieldValue(QByteArrayView text) {
    for (char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xe9 would be negative, count
        // as below 0x20 and be refused.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Strips spaces and tabs only. A stray "\r" or other control at either end stays in the value, so
// that isFieldValue() still sees and refuses it.
QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// The end of the line that starts at `from` (the index of its "\n"), or -1.
qsizetype lineEnd(QByteArrayView buffer, qsizetype from) {
    return buffer.indexOf('\n', from);
}

// The line without its "\r\n" or "\n".
QByteArrayView lineAt(QByteArrayView buffer, qsizetype from, qsizetype end) {
    QByteArrayView line = buffer.sliced(from, end - from);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Digits only, so signs, spaces and lists such as "5, 5" fail. Eighteen digits stay below the
// qint64 maximum of about 9.2e18, so the sum cannot overflow. On failure `length` is left
// untouched.
bool parseContentLength(QByteArrayView value, qint64* length) {
    if (value.isEmpty() || value.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *length = result;
    return true;
}

} // namespace

QByteArray ZQHttpRequestHead::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return QByteArray();
}

bool ZQHttpRequestHead::hasHeader(QByteArrayView name) const {
    for (const auto& entry : headers) {
        if (entry.first == name)
            return true;
    }
    return false;
}

bool ZQHttpRequestHead::keepAlive() const {
    const QByteArray connection = header("connection").toLower();
    // The header is a comma-separated list: "Upgrade, Close" has to match "close" as one of its
    // entries.
    const auto names = connection.split(',');
    const auto said = [&](const char* option) {
        for (const QByteArray& name : names) {
            if (name.trimmed() == option)
                return true;
        }
        return false;
    };
    if (minorVersion >= 1)
        return !said("close");
    return said("keep-alive");
}

QByteArray ZQHttpRequestHead::path() const {
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray ZQHttpRequestHead::query() const {
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

QString ZQHttpRequestHead::host() const {
    QByteArray value = header("host");
    // An IPv6 literal has colons of its own, so it is cut after its bracket: "[::1]:8080" gives
    // "[::1]", brackets kept.
    if (value.startsWith('[')) {
        const qsizetype close = value.indexOf(']');
        return QString::fromLatin1(close < 0 ? value : value.left(close + 1)).toLower();
    }
    const qsizetype colon = value.indexOf(':');
    if (colon >= 0)
        value.truncate(colon);
    return QString::fromLatin1(value).toLower();
}

QList<QPair<QString, QString>> ZQHttpRequestHead::queryItems() const {
    QList<QPair<QString, QString>> items;
    const QByteArray text = query();
    if (text.isEmpty())
        return items;
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its name or
    // value. "a=b=c&flag" gives ("a", "b=c") and ("flag", ""); a "+" is not turned into a space.
    for (const QByteArray& piece : text.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype equals = piece.indexOf('=');
        const QByteArray name = equals < 0 ? piece : piece.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

namespace ZQHttpRequestParser {

Result parse(QByteArrayView buffer) {
    Result result;
    // Blank lines before a request line are skipped, as the protocol allows.
    qsizetype start = 0;
    while (start < buffer.size() && (buffer[start] == '\r' || buffer[start] == '\n'))
        ++start;
    if (start > MaxHeadSize) {
        result.status = Status::HeadTooLarge;
        return result;
    }

    // Find the blank line that ends the head.
    qsizetype end = -1;
    for (qsizetype at = start; at < buffer.size();) {
        const qsizetype eol = lineEnd(buffer, at);
        if (eol < 0 || eol - start >= MaxHeadSize)
            break;
        if (lineAt(buffer, at, eol).isEmpty()) {
            end = eol + 1;
            break;
        }
        at = eol + 1;
    }
    if (end < 0) {
        // The loop also stops here when a line ends past the limit, and then the buffer is already
        // longer than the limit. Incomplete is thus reported only while fewer than MaxHeadSize
        // bytes follow the skipped blank lines, which bounds what a caller gathers while waiting.
        result.status = buffer.size() - start >= MaxHeadSize ? Status::HeadTooLarge : Status::Incomplete;
        return result;
    }
    result.consumed = end;
    // From here each early return means a malformed head; only the end of the function, or a
    // transfer coding, changes this.
    result.status = Status::BadRequest;

    ZQHttpRequestHead& head = result.head;
    qsizetype at = start;
    qsizetype eol = lineEnd(buffer, at);
    const QByteArrayView requestLine = lineAt(buffer, at, eol);
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, which leaves "/a" between them. A missing or
    // empty method or target is refused here; a further space falls inside the target and fails
    // isVisibleAscii().
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1)
        return result;
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || !target.startsWith('/') || !isVisibleAscii(target))
        return result;
    if (version == "HTTP/1.1")
        head.minorVersion = 1;
    else if (version == "HTTP/1.0")
        head.minorVersion = 0;
    else
        return result;
    // Copies, not views: the caller removes the head from its buffer and goes on using the
    // request.
    head.method = method.toByteArray();
    head.target = target.toByteArray();

    bool sawLength = false;
    bool sawHost = false;
    for (at = eol + 1; at < end;) {
        eol = lineEnd(buffer, at);
        const QByteArrayView line = lineAt(buffer, at, eol);
        at = eol + 1;
        if (line.isEmpty())
            break;
        // Folded lines are no longer HTTP.
        if (line.front() == ' ' || line.front() == '\t')
            return result;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return result;
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (!isToken(name) || !isFieldValue(value))
            return result;
        const QByteArray lowerName = name.toByteArray().toLower();
        if (lowerName == "content-length") {
            qint64 length = 0;
            // A repeated length is accepted only when it agrees with the first; two different ones
            // would leave it unclear where the body ends and the next request begins.
            if (!parseContentLength(value, &length) || (sawLength && length != head.contentLength))
                return result;
            sawLength = true;
            head.contentLength = length;
        } else if (lowerName == "host") {
            if (sawHost)
                return result;
            sawHost = true;
        }
        head.headers.append({lowerName, value.toByteArray()});
    }
    if (head.minorVersion >= 1 && !sawHost)
        return result;
    // Checked after the header loop, so a malformed head gets 400 even when it names a transfer
    // coding. The body's end is not known from Content-Length here, so the connection refuses the
    // request and closes.
    if (head.hasHeader("transfer-encoding")) {
        result.status = Status::NotImplemented;
        return result;
    }
    result.status = Status::Complete;
    return result;
}

} // namespace ZQHttpRequestParser
