/*
 * Forwards the socket's operations to a worker object on the socket's own thread and brings its
 * events back to the main thread. Opening, sending, closing and pinging are posted there, while
 * getters wait for the worker's answer. The ready state is an atomic shared with the worker, so it
 * is read without going through the thread.
 */
#include "ZQCloudWebSocket.h"

#include "ZQCloudWebSocketWorker.h"
#include "platform/threading/ZQMainThread.h"

#include <QHostAddress>

ZQCloudWebSocket::ZQCloudWebSocket(ZQCloudWebSocketRequest request, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_url(request.url)
    , m_thread(QStringLiteral("ZQCloudWebSocket <%1>").arg(request.url.toString()))
    , m_readyState(std::make_shared<std::atomic<ReadyState>>(Connecting)) {
    // Created in the body because it takes m_readyState, which is declared after m_worker and so
    // is initialized later. The request is moved only here, after the URL and the thread name were
    // read from it.
    m_worker = m_thread.adopt(new ZQCloudWebSocketWorker(this, std::move(request), m_readyState, timers));
}

ZQCloudWebSocket::~ZQCloudWebSocket() = default;

void ZQCloudWebSocket::open() {
    m_thread.post([worker = m_worker] { worker->open(); });
}

void ZQCloudWebSocket::send(const ZQCloudWebSocketMessage& message) {
    // The step holds its own copy of the message, so the caller's may change or go as soon as this
    // returns.
    m_thread.post([worker = m_worker, message] { worker->send(message); });
}

void ZQCloudWebSocket::closeWithCode(qint64 code, const QString& reason) {
    m_thread.post([worker = m_worker, code, reason] { worker->closeWithCode(code, reason); });
}

void ZQCloudWebSocket::ping(const QByteArray& data, std::function<void(const QByteArray&)> handler) {
    m_thread.post([worker = m_worker, data, handler = std::move(handler)] { worker->ping(data, handler); });
}

bool ZQCloudWebSocket::isInputPaused() const {
    return m_thread.call<bool>([worker = m_worker] { return worker->isInputPaused(); });
}

void ZQCloudWebSocket::setInputPaused(bool paused) {
    m_thread.call([worker = m_worker, paused] { worker->setInputPaused(paused); });
}

bool ZQCloudWebSocket::isOutputPaused() const {
    return m_thread.call<bool>([worker = m_worker] { return worker->isOutputPaused(); });
}

void ZQCloudWebSocket::setOutputPaused(bool paused) {
    m_thread.call([worker = m_worker, paused] { worker->setOutputPaused(paused); });
}

QString ZQCloudWebSocket::remoteHost() const {
    return m_thread.call<QString>([worker = m_worker] { return worker->remoteHost(); });
}

void ZQCloudWebSocket::setSslConfiguration(const QSslConfiguration& configuration) {
    m_thread.call([worker = m_worker, configuration] { worker->setSslConfiguration(configuration); });
}

void ZQCloudWebSocket::setMaxMessageLength(qint64 length) {
    m_thread.call([worker = m_worker, length] { worker->setMaxMessageLength(length); });
}

bool ZQCloudWebSocket::isSecureScheme(const QString& scheme) {
    // The test is case-sensitive and relies on QUrl giving schemes in lower case.
    return scheme.startsWith(QLatin1String("https")) || scheme.startsWith(QLatin1String("wss"));
}

quint16 ZQCloudWebSocket::portForUrl(const QUrl& url) {
    if (url.port() > 0)
        return quint16(url.port());
    return isSecureScheme(url.scheme()) ? 443 : 80;
}

bool ZQCloudWebSocket::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void ZQCloudWebSocket::deliver(std::function<void(ZQCloudWebSocketDelegate&, ZQCloudWebSocket&)> call) {
    ZQMainThread::post(this, [this, call = std::move(call)] {
        // The delegate is looked up when the call runs, not when it is queued, so one that has
        // gone meanwhile is skipped; the shared pointer keeps it alive during the call.
        if (const std::shared_ptr<ZQCloudWebSocketDelegate> delegate = m_delegate.lock())
            call(*delegate, *this);
    });
}

void ZQCloudWebSocket::deliverCall(std::function<void()> call) {
    ZQMainThread::post(this, std::move(call));
}
