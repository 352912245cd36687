#pragma once

#include "ZQCrashCollectionClient.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QLocalSocket>
#include <QObject>

// The connection to the collection helper over its local socket. When nobody
// listens, the helper executable is started and the connection tried again
// until the time-out.
class ZQCrashCollectionConnection : public QObject, public ZQCrashCollectionClient {
    Q_OBJECT
public:
    // "<application id>.ZQCrashCollection" in the user's runtime folder.
    static QString defaultServerName();
    // The helper beside the running program.
    static QString defaultHelperPath();

    ZQCrashCollectionConnection(QString serverName, QString helperPath, int timeoutMs = 10000,
                                QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());

    void crashCollectionWith(const QString& cacheFolder, Reply reply) override;

private:
    void tryConnect();
    void finish(const QString& answer);

    QString m_serverName;
    QString m_helperPath;
    const int m_timeoutMs;
    QLocalSocket m_socket;
    ZQTimer m_retry;
    ZQTimer m_deadline;
    QByteArray m_request;
    Reply m_reply;
    bool m_helperStarted = false;
};
