/*
 * Each call to the service is one QtKeychain job, beside a memory copy that writes and removals
 * change first. Reads and waited writes go through awaitAnswer, which runs a nested event loop;
 * plain writes and removals start their job and return. An answer that says the service is missing
 * sets m_inMemoryOnly, after which no call starts a job; a time-out leaves that flag alone.
 */
#include "ZQKeychainSecretStore.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "tandeo.secrets")

namespace {

// Errors that say there is no secret service to talk to at all.
bool isServiceMissing(QKeychain::Error error) {
    // OtherError counts too, so an unspecific failure also ends the use of the service for this
    // run; AccessDenied does not.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

struct Answer {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Starts the job and waits at most the time-out for its answer; none when it
// did not come in time. The job deletes itself once it has answered, also
// when that is after the wait: the service may still be working on the
// request, and its late answer must find the job there.
std::optional<Answer> awaitAnswer(QKeychain::Job* job, int timeoutMs, ZQTimerSource& timers) {
    std::optional<Answer> answer;
    QEventLoop loop;
    // The loop is the connection's context: once this function returns and the loop is destroyed,
    // a late answer no longer reaches the handler, whose references to the locals would then
    // dangle.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&answer, &loop](QKeychain::Job* done) {
        const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(done);
        answer = Answer{done->error(), done->errorString(), read ? read->textData() : QString()};
        loop.quit();
    });
    timers.start(&loop, timeoutMs, false, [&loop] { loop.quit(); });
    job->start();
    // A job may finish inside start(). Its quit() then comes before exec() and has no effect, so
    // entering the loop would wait out the whole time-out. While the loop runs, user input is held
    // back but other events are handled, so other code can run before this returns.
    if (!answer)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

} // namespace

ZQKeychainSecretStore::ZQKeychainSecretStore(QString service, int readTimeoutMs, ZQTimerSource& timers)
    : m_service(std::move(service))
    , m_readTimeoutMs(readTimeoutMs)
    , m_timers(timers) {}

void ZQKeychainSecretStore::useMemory(const QString& reason) {
    // Nothing sets the flag back, and this return keeps the warning to one line when several
    // running jobs fail.
    if (m_inMemoryOnly)
        return;
    m_inMemoryOnly = true;
    qCWarning(lcSecrets).noquote() << QStringLiteral(
                                          "no secret service (%1): the login token is kept in memory "
                                          "for this run and stored nowhere")
                                          .arg(reason);
}

void ZQKeychainSecretStore::noAnswerInTime(const char* call) const {
    qCWarning(lcSecrets).noquote()
        << QStringLiteral("the secret service did not answer a %1 in %2 ms: the run's own copy "
                          "of the secret answers until it does")
               .arg(QLatin1String(call))
               .arg(m_readTimeoutMs);
}

std::optional<QString> ZQKeychainSecretStore::read(const QString& account) {
    if (m_inMemoryOnly)
        return m_memory.read(account);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    const std::optional<Answer> answer = awaitAnswer(job, m_readTimeoutMs, m_timers);
    // Memory knows only what this run wrote, so a secret from an earlier run reads as nothing
    // here. With the default of 3000 ms, each further read of a slow service can block for 3
    // seconds again.
    if (!answer) {
        noAnswerInTime("read");
        return m_memory.read(account);
    }
    if (answer->error == QKeychain::NoError)
        return answer->text;
    if (answer->error != QKeychain::EntryNotFound && isServiceMissing(answer->error)) {
        useMemory(answer->errorString);
        return m_memory.read(account);
    }
    return std::nullopt;
}

void ZQKeychainSecretStore::write(const QString& account, const QString& secret) {
    // The run's own copy answers when the service turns out to be missing or slow.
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
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setTextData(secret);
    const std::optional<Answer> answer = awaitAnswer(job, m_readTimeoutMs, m_timers);
    // The job is not cancelled, so the service may still store the secret after this false.
    if (!answer) {
        noAnswerInTime("write");
        return false;
    }
    if (answer->error == QKeychain::NoError)
        return true;
    if (isServiceMissing(answer->error))
        useMemory(answer->errorString);
    else
        qCWarning(lcSecrets) << "the secret service did not keep a secret:" << answer->errorString;
    return false;
}

void ZQKeychainSecretStore::remove(const QString& account) {
    m_memory.remove(account);
    if (m_inMemoryOnly)
        return;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(account);
    // The handler uses only the job, so it needs no context object and still logs when the store
    // is gone. A missing entry counts as removed.
    QObject::connect(job, &QKeychain::Job::finished, [job] {
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            qCWarning(lcSecrets) << "the secret service did not remove the login token:"
                                 << job->errorString();
    });
    job->start();
}
