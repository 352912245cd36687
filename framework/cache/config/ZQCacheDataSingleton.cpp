/*
 * Holds the cache configuration, the remembered remote host and the TLS identity behind one mutex.
 * A configuration is converted to seconds and lookup maps, then stored in one locked step, so a
 * single getter never sees half an assignment. Getters return copies, which callers may walk
 * through after the lock is gone. The identity is loaded on first demand and shared from then on.
 */
#include "ZQCacheDataSingleton.h"

#include "ZQMConfigModel.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCacheIdentity, "tandeo.cache.identity")

ZQCacheDataSingleton& ZQCacheDataSingleton::sharedInstance() {
    return ZQSharedObject<ZQCacheDataSingleton>::get();
}

void ZQCacheDataSingleton::setupConfigModel(const ZQMConfigModel& config) {
    const ZQSettings& settings = ZQSettings::shared();
    QHash<QString, QString> local;
    // Trimmed and lower-cased, so " LocalHost " is stored as "localhost"; lookups must use the
    // same form. If both settings name one host, the second insert wins and it maps to the
    // courseware folder.
    local.insert(settings.value(QLatin1String(ZQSettings::LocalFrontEndHost)).trimmed().toLower(),
                 QLatin1String(FrontEndFolder));
    local.insert(settings.value(QLatin1String(ZQSettings::LocalCoursewareHost)).trimmed().toLower(),
                 QLatin1String(CoursewareFolder));
    const QMap<QString, QStringList> domains = config.domains();
    // Settings and domains are read before this point, so readers on other threads wait only for
    // the assignments.
    QMutexLocker locker(&m_mutex);
    m_useLocalWebCache = !config.disable;
    m_webCacheDomains = domains;
    // Minutes to seconds: 30 becomes 1800. The time-out below goes from days to seconds: 7 becomes
    // 604800.
    m_upResTimer = config.upResTimer * 60;
    m_resTimeout = config.resTimeout * 86400;
    m_localDomains = local;
}

bool ZQCacheDataSingleton::useLocalWebCache() const {
    QMutexLocker locker(&m_mutex);
    return m_useLocalWebCache;
}

QMap<QString, QStringList> ZQCacheDataSingleton::webCacheDomains() const {
    QMutexLocker locker(&m_mutex);
    return m_webCacheDomains;
}

void ZQCacheDataSingleton::setWebCacheDomains(const QMap<QString, QStringList>& domains) {
    QMutexLocker locker(&m_mutex);
    m_webCacheDomains = domains;
}

QHash<QString, QString> ZQCacheDataSingleton::localDomains() const {
    QMutexLocker locker(&m_mutex);
    return m_localDomains;
}

qint64 ZQCacheDataSingleton::upResTimer() const {
    QMutexLocker locker(&m_mutex);
    return m_upResTimer;
}

qint64 ZQCacheDataSingleton::resTimeout() const {
    QMutexLocker locker(&m_mutex);
    return m_resTimeout;
}

// Takes seconds, not days, and lasts until the next configuration overwrites it.
void ZQCacheDataSingleton::setResTimeout(qint64 seconds) {
    QMutexLocker locker(&m_mutex);
    m_resTimeout = seconds;
}

QString ZQCacheDataSingleton::remoteHost() const {
    QMutexLocker locker(&m_mutex);
    return m_remoteHost;
}

void ZQCacheDataSingleton::setRemoteHost(const QString& host) {
    QMutexLocker locker(&m_mutex);
    m_remoteHost = host;
}

std::optional<ZQSslIdentity> ZQCacheDataSingleton::sslIdentityAndCertificates() {
    // Held during the file read as well, so simultaneous first callers load the identity once; the
    // other getters wait meanwhile.
    QMutexLocker locker(&m_mutex);
    if (m_identity)
        return m_identity;
    const ZQSettings& settings = ZQSettings::shared();
    QFile file(settings.value(QLatin1String(ZQSettings::LocalServerIdentity)));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCacheIdentity, "Failed with error code %d", int(IdentityUnreadable));
        return std::nullopt;
    }
    // Filled locally and copied to the member only after both parts prove non-null, so a half-read
    // identity is never kept.
    ZQSslIdentity identity;
    const QByteArray passphrase =
        settings.value(QLatin1String(ZQSettings::LocalServerIdentityPassphrase)).toUtf8();
    if (!QSslCertificate::importPkcs12(&file, &identity.key, &identity.certificate, nullptr, passphrase) ||
        identity.key.isNull() || identity.certificate.isNull()) {
        qCWarning(lcCacheIdentity, "Failed with error code %d", int(IdentityNotOpened));
        return std::nullopt;
    }
    m_identity = identity;
    return m_identity;
}
