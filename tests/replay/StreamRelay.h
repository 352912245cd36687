#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace ReplayTest {

// A relay on loopback between a media player and the server of its stream.
// The server (nginx) still speaks all of the HTTP; the relay only decides how
// far into the file its answers may go, so a test can keep the player's buffer
// short and then run it dry for as long as it likes, the way a network that
// stops for a while does.
class StreamRelay {
public:
    // The file offset up to which answer bodies may be handed on, asked for
    // again every few milliseconds. None: everything goes.
    using Allowance = std::function<qint64()>;

    StreamRelay() {
        m_pump.setInterval(10);
        QObject::connect(&m_pump, &QTimer::timeout, &m_server, [this] { pump(); });
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    ~StreamRelay() {
        m_pump.stop();
        for (const auto& link : m_links) {
            if (link->client)
                link->client->abort();
            if (link->upstream)
                link->upstream->abort();
        }
    }
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    bool listen(const QUrl& upstream) {
        m_upstream = upstream;
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return false;
        m_pump.start();
        return true;
    }

    // The address of `path` through the relay.
    QUrl url(const QString& path) const {
        QUrl url = m_upstream;
        url.setPort(m_server.serverPort());
        url.setPath(path);
        return url;
    }

    void setAllowance(Allowance allowance) { m_allowance = std::move(allowance); }
    // While held nothing at all reaches the player, answers to new requests
    // included.
    void hold(bool held) { m_held = held; }
    // Requests the player made so far, over all its connections.
    int requests() const { return m_requests; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending; // from the server, not yet handed on
        QByteArray header;  // of the answer being read
        bool inHeader = true;
        qint64 bodyLeft = 0; // of the answer being handed on
        qint64 offset = 0;   // file offset of the next body byte
        bool upstreamDone = false;
    };

    void accept() {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            auto link = std::make_shared<Link>();
            link->client = client;
            // A small send buffer, so that what the player has not taken
            // stays here rather than in the kernel.
            client->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 16 * 1024);
            auto* upstream = new QTcpSocket(client);
            link->upstream = upstream;
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, link] {
                const QByteArray request = link->client->readAll();
                m_requests += int(request.count("\r\n\r\n"));
                link->upstream->write(request);
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, upstream,
                             [link] { link->pending += link->upstream->readAll(); });
            QObject::connect(client, &QTcpSocket::disconnected, client, [this, link] {
                link->client->deleteLater();
                m_links.removeOne(link);
            });
            // The server's end is handed on once all it sent has gone.
            QObject::connect(upstream, &QTcpSocket::disconnected, upstream,
                             [link] { link->upstreamDone = true; });
            upstream->connectToHost(QHostAddress::LocalHost, quint16(m_upstream.port()));
            m_links << link;
        }
    }

    void pump() {
        if (m_held)
            return;
        const qint64 allowed = m_allowance ? m_allowance() : std::numeric_limits<qint64>::max();
        for (const auto& link : QList(m_links))
            pump(*link, allowed);
    }

    void pump(Link& link, qint64 allowed) {
        if (!link.client)
            return;
        while (!link.pending.isEmpty() && link.client->bytesToWrite() < 64 * 1024) {
            if (link.inHeader) {
                const qsizetype end = link.pending.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                link.header = link.pending.left(end + 4);
                link.pending.remove(0, end + 4);
                link.client->write(link.header);
                link.inHeader = false;
                link.bodyLeft = headerValue(link.header, "content-length").toLongLong();
                // "bytes first-last/size" for a range, else the whole file.
                const QByteArray range = headerValue(link.header, "content-range");
                link.offset = range.mid(range.indexOf(' ') + 1).split('-').value(0).toLongLong();
                if (link.bodyLeft == 0)
                    link.inHeader = true;
                continue;
            }
            const qint64 room = allowed - link.offset;
            if (room <= 0)
                return;
            const qint64 count =
                std::min<qint64>({room, link.bodyLeft, qint64(link.pending.size()), 16 * 1024});
            link.client->write(link.pending.left(count));
            link.pending.remove(0, count);
            link.offset += count;
            link.bodyLeft -= count;
            if (link.bodyLeft == 0)
                link.inHeader = true;
        }
        if (link.upstreamDone && link.pending.isEmpty() && link.client->bytesToWrite() == 0)
            link.client->disconnectFromHost();
    }

    static QByteArray headerValue(const QByteArray& header, const QByteArray& name) {
        for (const QByteArray& line : header.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    QTcpServer m_server;
    QTimer m_pump;
    QUrl m_upstream;
    QList<std::shared_ptr<Link>> m_links;
    Allowance m_allowance;
    bool m_held = false;
    int m_requests = 0;
};

} // namespace ReplayTest
