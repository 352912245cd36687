#pragma once

#include "ZQHttpServer.h"

#include <QObject>
#include <functional>
#include <memory>

class ZQCacheDataSingleton;
class ZQFileManager;

// Owns the local HTTPS server that gives pages the cached courseware. The
// server is made at the first start and kept; it listens on 127.0.0.1 only,
// at a port the system chooses, and announces itself nowhere. Used on the
// main thread.
class ZQLocalWebServerManager : public QObject {
    Q_OBJECT
public:
    // Told (running, listening port) after a start or a stop.
    using StartCompletion = std::function<void(bool running, quint16 port)>;

    ZQLocalWebServerManager(ZQCacheDataSingleton& store, ZQFileManager& files,
                            ZQHttpServer::Options options = {}, QObject* parent = nullptr);
    ~ZQLocalWebServerManager() override;

    // The program's manager.
    static ZQLocalWebServerManager& sharedInstance();

    void setStartCompletionBlock(StartCompletion completion) { m_startCompletion = std::move(completion); }

    // Starts the server unless it runs; a start that fails is reported as not running.
    void start();
    // Stops the server when it runs.
    void stop();
    bool isRunning() const;
    quint16 listeningPort() const;
    void backToForeground();
    ZQHttpServer* httpServer() const { return m_server.get(); }

private:
    ZQCacheDataSingleton& m_store;
    ZQFileManager& m_files;
    const ZQHttpServer::Options m_options;
    std::unique_ptr<ZQHttpServer> m_server;
    StartCompletion m_startCompletion;
};
