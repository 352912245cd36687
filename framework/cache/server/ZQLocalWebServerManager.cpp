/*
 * Creates the local server on demand and reports starts and stops to the completion block. The
 * first start builds the server around a factory that makes one ZQMyHttpConnection for an accepted
 * socket; later starts reuse that server. A stop keeps the object, so the next start listens again
 * at a newly chosen port.
 */
#include "ZQLocalWebServerManager.h"

#include "ZQMyHttpConnection.h"
#include "cache/ZQFileManager.h"
#include "platform/process/ZQSharedObject.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalServer, "tandeo.cache.localserver")

ZQLocalWebServerManager::ZQLocalWebServerManager(ZQCacheDataSingleton& store, ZQFileManager& files,
                                                 ZQHttpServer::Options options, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_files(files)
    , m_options(options) {}

ZQLocalWebServerManager::~ZQLocalWebServerManager() = default;

ZQLocalWebServerManager& ZQLocalWebServerManager::sharedInstance() {
    return ZQSharedObject<ZQLocalWebServerManager>::get();
}

void ZQLocalWebServerManager::start() {
    if (!m_server) {
        // The factory runs on connection threads, so it captures these pointers and a copy of the
        // timeouts instead of this. The store and the file manager must outlive the server.
        ZQCacheDataSingleton* store = &m_store;
        ZQFileManager* files = &m_files;
        const ZQHttpTimeouts timeouts = m_options.timeouts;
        m_server = std::make_unique<ZQHttpServer>(
            [store, files, timeouts](qintptr descriptor) {
                return new ZQMyHttpConnection(descriptor, timeouts, *store, *files);
            },
            m_options);
        ZQFileManager::createDirectoryAt(m_files.dataPath());
    }
    if (m_server->isRunning())
        return;
    QString error;
    const bool started = m_server->start(&error);
    if (!started)
        qCWarning(lcLocalServer) << "the local server could not start:" << error;
    if (m_startCompletion)
        m_startCompletion(started, m_server->listeningPort());
}

void ZQLocalWebServerManager::stop() {
    if (!m_server || !m_server->isRunning())
        return;
    m_server->stop();
    // The server does not reset its port when it stops, so only the first argument tells that it
    // no longer runs.
    if (m_startCompletion)
        m_startCompletion(m_server->isRunning(), m_server->listeningPort());
}

bool ZQLocalWebServerManager::isRunning() const {
    return m_server && m_server->isRunning();
}

quint16 ZQLocalWebServerManager::listeningPort() const {
    return m_server ? m_server->listeningPort() : 0;
}

void ZQLocalWebServerManager::backToForeground() {
    if (!isRunning())
        start();
}
