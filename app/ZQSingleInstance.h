#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

class QLocalSocket;

// One program per user: a later start hands its arguments (the URLs the
// desktop opened it with) over a local socket to the running program and
// ends. The socket lies in a folder of the user's own, and a later start
// hands nothing to a program of another account that answers there: it goes
// on as the program itself. What arrives is checked for shape only; the
// receiver decides what an argument means.
class ZQSingleInstance : public QObject {
    Q_OBJECT
public:
    // Bounds on what a later start may hand over.
    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    static constexpr int ReadTimeoutMs = 5000;

    // The account behind a connected local socket; none when it cannot be told.
    using PeerAccount = std::function<std::optional<uid_t>(qintptr descriptor)>;
    // The kernel's credentials of the peer (SO_PEERCRED).
    static std::optional<uid_t> peerCredentials(qintptr descriptor);

    explicit ZQSingleInstance(const QString& name, PeerAccount peerAccount = &peerCredentials,
                              QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());

    // The socket of this user's program, in the user's private runtime
    // folder; empty when the user has none.
    static QString standardName();

    // Hands the arguments to a running program of this account; false when
    // none runs or the one that answers is another account's.
    bool sendToRunning(const QStringList& arguments, int timeoutMs = 2000);
    // Becomes the running program: later starts reach argumentsReceived. A
    // socket left by a program of this account that no longer answers is
    // taken over; anything else on the name is left alone and the program
    // runs without taking later starts.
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
    // The file of the name, as the local socket classes place it.
    QString socketPath() const;
    bool isStaleOwnSocket() const;

    QString m_name;
    PeerAccount m_peerAccount;
    ZQTimerSource& m_timers;
    QLocalServer m_server;
};
