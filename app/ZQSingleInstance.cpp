#include "ZQSingleInstance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "tandeo.instance")
} // namespace

ZQSingleInstance::ZQSingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ZQSingleInstance::onNewConnection);
}

QString ZQSingleInstance::standardName() {
    return QStringLiteral("tandeo-%1").arg(::getuid());
}

QByteArray ZQSingleInstance::encode(const QStringList& arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> ZQSingleInstance::decode(const QByteArray& message) {
    if (message.size() > MaxMessageBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

bool ZQSingleInstance::sendToRunning(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = encode(arguments);
    if (message.size() > MaxMessageBytes) {
        qCWarning(lcInstance) << "the arguments are too long to hand over; none are";
        message = encode({});
    }
    socket.write(message);
    socket.flush();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool ZQSingleInstance::listen() {
    if (m_server.listen(m_name))
        return true;
    // No program answered on the name: a crashed run left its socket behind.
    QLocalServer::removeServer(m_name);
    if (m_server.listen(m_name))
        return true;
    qCWarning(lcInstance) << "cannot take the program's socket:" << m_server.errorString();
    return false;
}

void ZQSingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > MaxMessageBytes) {
                qCWarning(lcInstance) << "a later start handed over too much; ignored";
                buffer->clear();
                socket->setProperty("zqRefused", true);
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!socket->property("zqRefused").toBool()) {
                if (const std::optional<QStringList> arguments = decode(*buffer))
                    Q_EMIT argumentsReceived(*arguments);
                else
                    qCWarning(lcInstance) << "a later start handed over something unreadable; ignored";
            }
            finish(socket);
        });
        // A peer that never finishes holds nothing for long.
        QTimer::singleShot(ReadTimeoutMs, socket, [socket] {
            qCWarning(lcInstance) << "a later start did not finish handing over; dropped";
            socket->setProperty("zqRefused", true);
            socket->abort();
        });
    }
}

void ZQSingleInstance::finish(QLocalSocket* socket) {
    socket->disconnect(this);
    socket->deleteLater();
}
