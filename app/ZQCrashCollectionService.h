#pragma once

#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

// The crash-collection helper's side: a local server, reachable by its own
// user only, that takes a cache folder path (one line of UTF-8), packs the
// crash reports kept there into one zip and answers the zip's path (one line;
// empty when there is nothing to send). It ends itself after a time without
// connections.
class ZQCrashCollectionService : public QObject {
    Q_OBJECT
public:
    ZQCrashCollectionService(QString serverName, int idleMs, QObject* parent = nullptr,
                             ZQTimerSource& timers = ZQTimerSource::system());

    // False when another helper already listens under the name or the name
    // cannot be taken.
    bool listen();

signals:
    void idle();

private:
    void serve(QLocalSocket* socket);
    void startIdleTime();

    QString m_serverName;
    const int m_idleMs;
    ZQTimerSource& m_timers;
    QLocalServer m_server;
    ZQTimer m_idle;
    int m_active = 0;
};
