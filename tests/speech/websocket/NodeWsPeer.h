#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

// The node-ws test server (tests/fixtures/ws/server.js) as a child process on a
// free loopback port; it is killed when the object goes away.
class NodeWsPeer {
public:
    explicit NodeWsPeer(const QJsonObject& options = {});
    ~NodeWsPeer();
    NodeWsPeer(const NodeWsPeer&) = delete;
    NodeWsPeer& operator=(const NodeWsPeer&) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString url(const QString& pathAndQuery, const QString& scheme = "ws") const;
    // The closes the server has seen: {"path", "code", "reason"}, waiting up to
    // the time given for at least count of them.
    QList<QJsonObject> closes(int count, int timeoutMs = 5000);

private:
    void readLines();

    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_pending;
    QList<QJsonObject> m_closes;
};
