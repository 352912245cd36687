#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <optional>

class ZQMConfigModel;

// The local server's TLS identity: its private key and certificate.
struct ZQSslIdentity {
    QSslKey key;
    QSslCertificate certificate;
};

// What the courseware cache is told by the platform, and the local server's
// identity and remembered remote host. The configuration is written on the
// main thread while the local server's connection threads read it and write
// the remote host, so every field is read and written under one lock.
class ZQCacheDataSingleton {
public:
    // Folders of the two local host names, set with every configuration.
    static constexpr const char* FrontEndFolder = "feStatic";
    static constexpr const char* CoursewareFolder = "pptStatic";

    ZQCacheDataSingleton() = default;
    ZQCacheDataSingleton(const ZQCacheDataSingleton&) = delete;
    ZQCacheDataSingleton& operator=(const ZQCacheDataSingleton&) = delete;

    // The program's store.
    static ZQCacheDataSingleton& sharedInstance();

    // Takes the configuration: minutes and days become seconds, the folder map
    // replaces the previous one, and the two local host names (settings) map to
    // their folders.
    void setupConfigModel(const ZQMConfigModel& config);

    bool useLocalWebCache() const;
    // Folder name → host strings; enumerated in folder-name order.
    QMap<QString, QStringList> webCacheDomains() const;
    void setWebCacheDomains(const QMap<QString, QStringList>& domains);
    // Local host name (lower case) → folder; empty until a configuration came.
    QHash<QString, QString> localDomains() const;
    // Seconds between two fetches of the resource list; 0 without configuration.
    qint64 upResTimer() const;
    // Seconds an unused cached file stays; 0 without configuration.
    qint64 resTimeout() const;
    void setResTimeout(qint64 seconds);
    // The last remote host a page request named; empty before the first.
    QString remoteHost() const;
    void setRemoteHost(const QString& host);

    // The identity named by the settings, read once and then kept. A file that
    // cannot be read or opened is logged with its error code and nothing is
    // kept, so the next call tries again.
    std::optional<ZQSslIdentity> sslIdentityAndCertificates();

    // Error codes of a failed identity load.
    enum IdentityError { IdentityUnreadable = 1, IdentityNotOpened = 2 };

private:
    mutable QMutex m_mutex;
    bool m_useLocalWebCache = false;
    QMap<QString, QStringList> m_webCacheDomains;
    QHash<QString, QString> m_localDomains;
    qint64 m_upResTimer = 0;
    qint64 m_resTimeout = 0;
    QString m_remoteHost;
    std::optional<ZQSslIdentity> m_identity;
};
