#include "ZQCloudWebSocket.h"

#include "ZQCloudWebSocketWorker.h"
#include "platform/threading/ZQMainThread.h"

#include <QHostAddress>

ZQCloudWebSocket::ZQCloudWebSocket(ZQCloudWebSocketRequest request, QObject* parent)
    : QObject(parent)
    , m_url(request.url)
    , m_readyState(std::make_shared<std::atomic<int>>(Connecting)) {
    m_thread.setObjectName(QStringLiteral("ZQCloudWebSocket <%1>").arg(m_url.toString()));
    m_worker = new ZQCloudWebSocketWorker(this, std::move(request), m_readyState);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

ZQCloudWebSocket::~ZQCloudWebSocket() {
    ZQCloudWebSocketWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void ZQCloudWebSocket::open() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->open(); }, Qt::QueuedConnection);
}

void ZQCloudWebSocket::send(const ZQCloudWebSocketMessage& message) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, message] { worker->send(message); }, Qt::QueuedConnection);
}

void ZQCloudWebSocket::closeWithCode(qint64 code, const QString& reason) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, code, reason] { worker->closeWithCode(code, reason); },
        Qt::QueuedConnection);
}

void ZQCloudWebSocket::ping(const QByteArray& data, std::function<void(const QByteArray&)> handler) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, data, handler = std::move(handler)] { worker->ping(data, handler); },
        Qt::QueuedConnection);
}

bool ZQCloudWebSocket::isInputPaused() const {
    bool paused = false;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { return worker->isInputPaused(); }, Qt::BlockingQueuedConnection,
        &paused);
    return paused;
}

void ZQCloudWebSocket::setInputPaused(bool paused) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, paused] { worker->setInputPaused(paused); },
        Qt::BlockingQueuedConnection);
}

bool ZQCloudWebSocket::isOutputPaused() const {
    bool paused = false;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { return worker->isOutputPaused(); }, Qt::BlockingQueuedConnection,
        &paused);
    return paused;
}

void ZQCloudWebSocket::setOutputPaused(bool paused) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, paused] { worker->setOutputPaused(paused); },
        Qt::BlockingQueuedConnection);
}

QString ZQCloudWebSocket::remoteHost() const {
    QString host;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { return worker->remoteHost(); }, Qt::BlockingQueuedConnection, &host);
    return host;
}

void ZQCloudWebSocket::setSslConfiguration(const QSslConfiguration& configuration) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, configuration] { worker->setSslConfiguration(configuration); },
        Qt::BlockingQueuedConnection);
}

void ZQCloudWebSocket::setMaxMessageLength(qint64 length) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, length] { worker->setMaxMessageLength(length); },
        Qt::BlockingQueuedConnection);
}

bool ZQCloudWebSocket::isSecureScheme(const QString& scheme) {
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
        if (const std::shared_ptr<ZQCloudWebSocketDelegate> delegate = m_delegate.lock())
            call(*delegate, *this);
    });
}

void ZQCloudWebSocket::deliverCall(std::function<void()> call) {
    ZQMainThread::post(this, std::move(call));
}
