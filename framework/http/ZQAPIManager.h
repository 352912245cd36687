#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The developer-environment loader of development builds: reads the tester's
// configuration ("TandeoConfig.plist" in the "TandeoConfig" data folder),
// fetches the environment map of the chosen line from the environment service
// and keeps a cached copy of each answer. No request consults it.
class ZQAPIManager : public QObject {
    Q_OBJECT
public:
    using Complete = std::function<void(const QJsonValue& route)>;
    using Failure = std::function<void(const QString& message)>;

    // The data folder defaults to "TandeoConfig" in the user's data folder (the
    // temporary folder when there is none).
    explicit ZQAPIManager(QString dataDirectory = {}, QObject* parent = nullptr);

    static ZQAPIManager& sharedInstance();

    QString dataDirectory() const { return m_dataDirectory; }
    bool createDirectoryIfNeed() const;

    // {"configurationKey": text, "switchCacheAllowed": bool}, read once; a
    // missing file is written with the line "13" and caching off.
    QVariantMap dicConfiguration();

    // Fetches the environment of the configured line; the completion gets the
    // answer's "route", the failure a message. Both run on the main thread.
    void loadDevConfigWithComplete(Complete complete, Failure failure);

    QJsonObject dicInfo() const { return m_dicInfo; }
    QJsonValue apiByKey(const QString& constantName) const { return m_dicInfo.value(constantName); }
    static QJsonValue routeURLOf(const QJsonValue& reply) {
        return reply.toObject().value(QLatin1String("route"));
    }

    // The development servers' URL of every endpoint a development build may
    // replace: the same paths on the environment service's host.
    static QHash<QString, QString> defaultAPIInfo();
    // The two configuration values as the user defaults hold them.
    static QVariantMap configurationOfIOS(const QSettings& userDefaults);

private:
    QString cacheFilePath(const QString& key) const;
    void applyReply(const QJsonValue& reply);

    QString m_dataDirectory;
    std::optional<QVariantMap> m_configuration;
    QJsonObject m_dicInfo;
    QNetworkAccessManager m_network;
};
