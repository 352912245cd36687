#include "ZQKeychainSecretStore.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "tandeo.secrets")

namespace {

// Errors that say there is no secret service to talk to at all.
bool isServiceMissing(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

} // namespace

ZQKeychainSecretStore::ZQKeychainSecretStore(QString service, int readTimeoutMs)
    : m_service(std::move(service))
    , m_readTimeoutMs(readTimeoutMs) {}

void ZQKeychainSecretStore::useMemory(const QString& reason) {
    if (m_inMemoryOnly)
        return;
    m_inMemoryOnly = true;
    qCWarning(lcSecrets).noquote() << QStringLiteral(
                                          "no secret service (%1): the login token is kept in memory "
                                          "for this run and stored nowhere")
                                          .arg(reason);
}

std::optional<QString> ZQKeychainSecretStore::read(const QString& account) {
    if (m_inMemoryOnly)
        return m_memory.read(account);
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    job.start();
    timeout.start(m_readTimeoutMs);
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        useMemory(QStringLiteral("no answer in %1 ms").arg(m_readTimeoutMs));
        return std::nullopt;
    }
    if (job.error() == QKeychain::NoError)
        return job.textData();
    if (job.error() != QKeychain::EntryNotFound && isServiceMissing(job.error())) {
        useMemory(job.errorString());
        return m_memory.read(account);
    }
    return std::nullopt;
}

void ZQKeychainSecretStore::write(const QString& account, const QString& secret) {
    // The run's own copy answers when the service turns out to be missing.
    m_memory.write(account, secret);
    if (m_inMemoryOnly)
        return;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, &m_jobContext, [this, job] {
        if (job->error() == QKeychain::NoError)
            return;
        if (isServiceMissing(job->error()))
            useMemory(job->errorString());
        else
            qCWarning(lcSecrets) << "the secret service did not keep the login token:" << job->errorString();
    });
    job->start();
}

bool ZQKeychainSecretStore::writeAndWait(const QString& account, const QString& secret) {
    m_memory.write(account, secret);
    if (m_inMemoryOnly)
        return false;
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    job.setTextData(secret);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.start();
    timeout.start(m_readTimeoutMs);
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        useMemory(QStringLiteral("no answer in %1 ms").arg(m_readTimeoutMs));
        return false;
    }
    if (job.error() == QKeychain::NoError)
        return true;
    if (isServiceMissing(job.error()))
        useMemory(job.errorString());
    else
        qCWarning(lcSecrets) << "the secret service did not keep a secret:" << job.errorString();
    return false;
}

void ZQKeychainSecretStore::remove(const QString& account) {
    m_memory.remove(account);
    if (m_inMemoryOnly)
        return;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, [job] {
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            qCWarning(lcSecrets) << "the secret service did not remove the login token:"
                                 << job->errorString();
    });
    job->start();
}
