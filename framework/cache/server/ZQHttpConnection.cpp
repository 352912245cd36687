#include "ZQHttpConnection.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHttpConnection, "tandeo.cache.server")

// A file being answered, read with plain system calls: a QFile costs more
// than the whole answer of a small file.
struct ZQHttpConnection::BodyFile {
    explicit BodyFile(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~BodyFile() {
        if (fd >= 0)
            ::close(fd);
    }
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    bool isOpen() const { return fd >= 0; }
    // Up to `length` bytes from the offset on; fewer only at the file's end or on an error.
    QByteArray read(qint64 length) {
        QByteArray bytes(length, Qt::Uninitialized);
        qint64 got = 0;
        while (got < length) {
            const ssize_t n = ::pread(fd, bytes.data() + got, size_t(length - got), off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        offset += got;
        bytes.truncate(got);
        return bytes;
    }
    int fd;
    qint64 offset = 0;
};

namespace {
// Bytes kept queued in the socket while a file streams.
constexpr qint64 SendWindow = 256 * 1024;
constexpr qint64 ChunkSize = 64 * 1024;
} // namespace

namespace {
// One repeating tick looks at the deadline, so that an answer only moves the
// deadline instead of restarting a timer.
int tickFor(const ZQHttpTimeouts& timeouts) {
    const int shortest = qMin(timeouts.headMs, qMin(timeouts.keepAliveMs, timeouts.sendMs));
    return qBound(20, shortest / 4, 1000);
}
} // namespace

ZQHttpConnection::ZQHttpConnection(qintptr descriptor, ZQHttpTimeouts timeouts, QObject* parent,
                                   ZQTimerSource& timers)
    : QObject(parent)
    , m_descriptor(descriptor)
    , m_timeouts(timeouts)
    , m_tickMs(tickFor(timeouts))
    , m_timer(timers, this) {}

ZQHttpConnection::~ZQHttpConnection() = default;

void ZQHttpConnection::start() {
    if (isSecureServer()) {
        m_sslSocket = new QSslSocket(this);
        m_socket = m_sslSocket;
    } else {
        m_socket = new QTcpSocket(this);
    }
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        deleteLater();
        return;
    }
    // An answer goes out in more than one segment (TLS records, a file's
    // chunks); without this each would wait for the peer's delayed
    // acknowledgement of the one before.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Nothing more is read while an answer goes out, so a peer that sends
    // faster than it reads is held back by TCP.
    m_socket->setReadBufferSize(ZQHttpRequestParser::MaxHeadSize * 4);
    connect(m_socket, &QTcpSocket::readyRead, this, &ZQHttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ZQHttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &ZQHttpConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            qCDebug(lcHttpConnection) << "connection ends:" << m_socket->errorString();
        close();
    });
    armTimer(m_timeouts.headMs);
    if (!m_sslSocket)
        return;
    const std::optional<ZQSslIdentity> identity = sslIdentityAndCertificates();
    if (!identity) {
        // Without an identity the connection cannot be secured.
        close();
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity->certificate);
    configuration.setPrivateKey(identity->key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_sslSocket->setSslConfiguration(configuration);
    connect(m_sslSocket, &QSslSocket::encryptedBytesWritten, this, &ZQHttpConnection::pump);
    m_sslSocket->startServerEncryption();
}

void ZQHttpConnection::armTimer(int ms) {
    m_deadline.setRemainingTime(ms);
    if (!m_timer.isActive())
        m_timer.start(m_tickMs, true, [this] {
            if (m_deadline.hasExpired())
                onTimeout();
        });
}

void ZQHttpConnection::onTimeout() {
    if (m_state == State::Head && !m_buffer.isEmpty() && !m_closed) {
        refuse(408);
        return;
    }
    close();
}

void ZQHttpConnection::onReadyRead() {
    if (m_state == State::Answer || m_state == State::Closing)
        return;
    process();
}

void ZQHttpConnection::process() {
    // An answer that ends at once brings the next request round this loop
    // rather than into a call of its own.
    if (m_processing)
        return;
    m_processing = true;
    while ((m_state == State::Head || m_state == State::Body) && readRequest()) {
    }
    m_processing = false;
}

bool ZQHttpConnection::readRequest() {
    // What arrived while an answer went out is read only now.
    m_buffer += m_socket->readAll();
    if (m_state == State::Head) {
        if (m_buffer.isEmpty())
            return false;
        const ZQHttpRequestParser::Result parsed = ZQHttpRequestParser::parse(m_buffer);
        switch (parsed.status) {
        case ZQHttpRequestParser::Status::Incomplete:
            return false;
        case ZQHttpRequestParser::Status::BadRequest:
            refuse(400);
            return false;
        case ZQHttpRequestParser::Status::HeadTooLarge:
            refuse(431);
            return false;
        case ZQHttpRequestParser::Status::NotImplemented:
            refuse(501);
            return false;
        case ZQHttpRequestParser::Status::Complete:
            break;
        }
        m_buffer.remove(0, parsed.consumed);
        m_request = parsed.head;
        m_bodyLeft = parsed.head.contentLength;
        m_state = State::Body;
    }
    // The body of a request means nothing to this server: it is read and dropped.
    const qint64 dropped = qMin<qint64>(m_bodyLeft, m_buffer.size());
    m_buffer.remove(0, dropped);
    m_bodyLeft -= dropped;
    if (m_bodyLeft > 0)
        return false;
    answer(*m_request);
    return true;
}

void ZQHttpConnection::answer(const ZQHttpRequestHead& request) {
    ZQHttpResponse response = httpResponseForMethod(request.method, request);
    preprocessResponse(response, request);
    m_keepAlive = request.keepAlive();
    send(std::move(response), &request);
}

void ZQHttpConnection::refuse(int status) {
    m_keepAlive = false;
    ZQHttpResponse response = ZQHttpResponse::withStatus(status);
    response.body = ZQHttpResponse::reasonPhrase(status);
    response.setHeaderField("Content-Type", "text/plain");
    send(std::move(response), nullptr);
}

void ZQHttpConnection::send(ZQHttpResponse response, const ZQHttpRequestHead* request) {
    m_state = State::Answer;
    const bool head = request && request->method == "HEAD";
    m_file.reset();
    m_fileLeft = 0;
    // The head is written as it is made: headers of the response first, then
    // those of its file and body.
    QByteArray headers;
    headers.reserve(384);
    const auto add = [&headers](QByteArrayView name, QByteArrayView value) {
        headers.append(name).append(": ").append(value).append("\r\n");
    };
    for (const auto& [name, value] : response.headers)
        add(name, value);
    qint64 bodyLength = response.body.size();
    if (response.isFile()) {
        auto file = std::make_unique<BodyFile>(response.filePath);
        struct stat status {};
        if (!file->isOpen() || ::fstat(file->fd, &status) != 0) {
            response.filePath.clear();
            response.status = 404;
            response.body = ZQHttpResponse::reasonPhrase(404);
            bodyLength = response.body.size();
        } else {
            // Size and time from the open file, in UTC: local-time conversions
            // take a process-wide lock.
            const qint64 size = qint64(status.st_size);
            const QByteArray etag = '"' + QByteArray::number(qint64(status.st_mtime), 16) + '-' +
                                    QByteArray::number(size, 16) + '"';
            const QByteArray modified = ZQHttpResponse::httpDate(qint64(status.st_mtime));
            add("Last-Modified", modified);
            add("ETag", etag);
            add("Accept-Ranges", "bytes");
            ZQHttpRange range;
            if (request && request->hasHeader("range")) {
                // A range of another version of the file is not served.
                const QByteArray ifRange = request->header("if-range");
                if (ifRange.isEmpty() || ifRange == etag || ifRange == modified)
                    range = ZQHttpRange::parse(request->header("range"), size);
            }
            if (range.kind == ZQHttpRange::Kind::Unsatisfiable) {
                response.status = 416;
                add("Content-Range", "bytes */" + QByteArray::number(size));
                response.filePath.clear();
                bodyLength = 0;
            } else {
                qint64 first = 0;
                qint64 length = size;
                if (range.kind == ZQHttpRange::Kind::Part) {
                    response.status = 206;
                    first = range.first;
                    length = range.length();
                    add("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                             QByteArray::number(range.last) + '/' + QByteArray::number(size));
                }
                if (!head && length > 0) {
                    file->offset = first;
                    m_file = std::move(file);
                    m_fileLeft = length;
                }
                bodyLength = length;
            }
        }
    }
    add("Content-Length", QByteArray::number(bodyLength));
    add("Connection", m_keepAlive ? "keep-alive" : "close");

    QByteArray out;
    out.reserve(headers.size() + 64 + (m_fileLeft <= ChunkSize ? m_fileLeft : 0) + response.body.size());
    out.append("HTTP/1.1 ")
        .append(QByteArray::number(response.status))
        .append(' ')
        .append(ZQHttpResponse::reasonPhrase(response.status))
        .append("\r\n")
        .append(headers)
        .append("\r\n");
    if (!head && !response.isFile())
        out.append(response.body);
    // A small file goes out with its head in one write.
    if (m_file && m_fileLeft <= ChunkSize) {
        const QByteArray body = m_file->read(m_fileLeft);
        if (body.size() < m_fileLeft)
            m_keepAlive = false;
        out.append(body);
        m_fileLeft = 0;
        m_file.reset();
    }
    m_socket->write(out);
    pump();
}

qint64 ZQHttpConnection::pendingBytes() const {
    return m_socket->bytesToWrite() + (m_sslSocket ? m_sslSocket->encryptedBytesToWrite() : 0);
}

void ZQHttpConnection::pump() {
    if (m_state != State::Answer)
        return;
    while (m_file && m_fileLeft > 0 && pendingBytes() < SendWindow) {
        const QByteArray chunk = m_file->read(qMin(ChunkSize, m_fileLeft));
        if (chunk.isEmpty()) {
            // The file shrank under the answer: only closing tells the peer.
            m_keepAlive = false;
            m_fileLeft = 0;
            break;
        }
        m_fileLeft -= chunk.size();
        m_socket->write(chunk);
    }
    if (m_fileLeft > 0) {
        // The peer has this long to take the next bytes.
        armTimer(m_timeouts.sendMs);
        return;
    }
    m_file.reset();
    answered();
}

void ZQHttpConnection::answered() {
    m_request.reset();
    if (!m_keepAlive) {
        // What is queued still goes out; the disconnection ends the connection.
        m_state = State::Closing;
        armTimer(m_timeouts.sendMs);
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    armTimer(m_buffer.isEmpty() ? m_timeouts.keepAliveMs : m_timeouts.headMs);
    process();
}

void ZQHttpConnection::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_state = State::Closing;
    m_timer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    deleteLater();
}
