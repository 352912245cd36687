#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class QLocalSocket;

// One program per user: a later start hands its arguments (the URLs the
// desktop opened it with) over a local socket to the running program and
// ends. The socket is the user's own. What arrives is checked for shape only;
// the receiver decides what an argument means.
class ZQSingleInstance : public QObject {
    Q_OBJECT
public:
    // Bounds on what a later start may hand over.
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    static constexpr int ReadTimeoutMs = 5000;

    explicit ZQSingleInstance(const QString& name, QObject* parent = nullptr);

    // The socket name of this user's program.
    static QString standardName();

    // Hands the arguments to a running program; false when none runs.
    bool sendToRunning(const QStringList& arguments, int timeoutMs = 2000);
    // Becomes the running program: later starts reach argumentsReceived.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

    // The arguments of one message: a JSON array of texts; none for anything else.
    static std::optional<QStringList> decode(const QByteArray& message);
    static QByteArray encode(const QStringList& arguments);

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    void onNewConnection();
    void finish(QLocalSocket* socket);

    QString m_name;
    QLocalServer m_server;
};
