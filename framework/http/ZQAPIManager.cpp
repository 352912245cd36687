/*
 * Turns a line name into a map of endpoint settings. dicConfiguration supplies the line and the
 * cache switch, loadDevConfigWithComplete builds both the service URL and the cache file name from
 * that line, and the decoded answer passes through applyReply into m_dicInfo before the caller
 * gets its route. m_configuration stays fixed after the first read, while m_dicInfo is replaced by
 * each answer applied. defaultAPIInfo and configurationOfIOS are static and touch neither.
 */
#include "ZQAPIManager.h"

#include "platform/process/ZQSharedObject.h"

#include "ZQAPIConstants.h"
#include "platform/plist/ZQPropertyList.h"
#include "platform/threading/ZQMainThread.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDevEnv, "tandeo.devenv")

namespace {

// These texts are the entry names inside the configuration file, so changing one makes existing
// files read as if the entry were absent. They are UTF-8 literals, which is why they are converted
// with fromUtf8 and not fromLatin1.
const char* LineKey = "线路";
const char* OfflineKey = "启用离线API";

// The brackets let a lone value parse as a one-element array: 7 becomes [7] and yields 7. The size
// test then turns away input that is only valid because of the brackets: empty bytes give [] with
// no element, and 1,2 gives two. errorText may be null.
std::optional<QJsonValue> decodeAllowingFragments(const QByteArray& bytes, QString* errorText) {
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1) {
        if (errorText)
            *errorText = error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("not one value");
        return std::nullopt;
    }
    return wrapped.array().first();
}

// The key names a cache file and rides in a query: a plain name only.
bool isPlainKey(const QString& key) {
    return !key.isEmpty() && !key.contains(u'/') && !key.contains(u'\\') && key != u"." && key != u"..";
}

} // namespace

ZQAPIManager::ZQAPIManager(QString dataDirectory, QObject* parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory)) {
    if (m_dataDirectory.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        m_dataDirectory = QDir(base).filePath(QString::fromLatin1(ZQ_CONTAINER_KEY));
    }
    // The result is ignored here; a folder that cannot be created shows up later as a warning when
    // a file is written.
    createDirectoryIfNeed();
}

ZQAPIManager& ZQAPIManager::sharedInstance() {
    return ZQSharedObject<ZQAPIManager>::get();
}

// mkpath creates missing parent folders too and also returns true when the folder already exists,
// so repeated calls do no harm.
bool ZQAPIManager::createDirectoryIfNeed() const {
    return QDir().mkpath(m_dataDirectory);
}

// The first call fixes the answer for the life of this object; later edits of the file are not
// noticed. File entries are renamed to the ZQ_CONFIG_ keys that the other methods look up.
QVariantMap ZQAPIManager::dicConfiguration() {
    if (m_configuration)
        return *m_configuration;
    const QString path = QDir(m_dataDirectory).filePath(QString::fromLatin1(ZQ_CONFIG_FILE_NAME));
    QVariantMap configuration;
    if (QFile::exists(path)) {
        // The line "13" is a default for a missing file only. A file without the line entry gives
        // an empty text, which loadDevConfigWithComplete then refuses, and a missing switch reads
        // as false.
        const QVariantMap stored = ZQPropertyList::read(path).toMap();
        configuration.insert(ZQ_CONFIG_ROUTE_KEY, stored.value(QString::fromUtf8(LineKey)).toString());
        configuration.insert(ZQ_CONFIG_CACHE_KEY, stored.value(QString::fromUtf8(OfflineKey)).toBool());
    } else {
        configuration.insert(ZQ_CONFIG_ROUTE_KEY, QStringLiteral("13"));
        configuration.insert(ZQ_CONFIG_CACHE_KEY, false);
        createDirectoryIfNeed();
        const QVariantMap initial{{QString::fromUtf8(LineKey), QStringLiteral("13")},
                                  {QString::fromUtf8(OfflineKey), false}};
        if (!ZQPropertyList::write(path, initial))
            qCWarning(lcDevEnv) << "cannot write" << path;
    }
    // The defaults are kept even when the file could not be written, so a failed write is not
    // tried again by this object.
    m_configuration = configuration;
    return configuration;
}

QString ZQAPIManager::cacheFilePath(const QString& key) const {
    return QDir(m_dataDirectory).filePath(key + QStringLiteral(".json"));
}

// The environment is JSON text held in a string member of the reply, hence the second parse: a
// member with the text {"A":"x"} gives a map where A is x. If the member is missing or its text is
// not a JSON object, m_dicInfo becomes empty and does not keep its former content.
void ZQAPIManager::applyReply(const QJsonValue& reply) {
    const QByteArray envText =
        reply.toObject().value(QLatin1String(ZQ_CONFIGURATION_JSON_KEY)).toString().toUtf8();
    m_dicInfo = QJsonDocument::fromJson(envText).object();
}

void ZQAPIManager::loadDevConfigWithComplete(Complete complete, Failure failure) {
    const QVariantMap configuration = dicConfiguration();
    const QString key = configuration.value(ZQ_CONFIG_ROUTE_KEY).toString();
    const bool cacheAllowed = configuration.value(ZQ_CONFIG_CACHE_KEY).toBool();
    // The lambda copies failure, so it can still be used in the reply handler after this method
    // has returned. Failures go through ZQMainThread::post, while complete is called directly from
    // the handler.
    auto fail = [failure](const QString& message) {
        ZQMainThread::post([failure, message] {
            if (failure)
                failure(message);
        });
    };
    // This test must come before the cache path is built and the old copy removed: a key such as
    // a/b would otherwise name a file outside the folder's top level.
    if (!isPlainKey(key)) {
        fail(QStringLiteral("加载API失败"));
        return;
    }
    const QString cachePath = cacheFilePath(key);
    // With caching off, the copy left by an earlier load is dropped before the request starts. A
    // 200 answer still writes a new one below.
    if (!cacheAllowed)
        QFile::remove(cachePath);

    // Encoding keeps the key a single query value: a&b is sent as a%26b.
    const QUrl url(ZQ_CONFIGURATION_URL_KEY() + QString::fromLatin1(QUrl::toPercentEncoding(key)));
    QNetworkReply* reply = m_network.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, cachePath, cacheAllowed, complete, fail] {
        reply->deleteLater();
        // The status is 0 when no HTTP response arrived, so an unreachable server takes the same
        // path below as any status other than 200.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (status == 200) {
            if (body.isEmpty()) {
                fail(QStringLiteral("请求不到对应数据, 请检查输入"));
                return;
            }
            QString errorText;
            const std::optional<QJsonValue> decoded = decodeAllowingFragments(body, &errorText);
            if (!decoded) {
                fail(errorText);
                return;
            }
            // QSaveFile replaces the old copy only on commit, so a failed or short write leaves
            // that copy intact. Such a failure is only logged, since the answer itself is already
            // in hand.
            QSaveFile file(cachePath);
            // QJsonDocument can write only an object or an array, so a lone value is saved with
            // the bytes as received.
            const QByteArray pretty = decoded->isObject()  ? QJsonDocument(decoded->toObject()).toJson()
                                      : decoded->isArray() ? QJsonDocument(decoded->toArray()).toJson()
                                                           : body;
            if (!file.open(QIODevice::WriteOnly) || file.write(pretty) != pretty.size() || !file.commit())
                qCWarning(lcDevEnv) << "写入默认api失败";
            applyReply(*decoded);
            if (complete)
                complete(routeURLOf(*decoded));
            return;
        }
        QFile cached(cachePath);
        if (!cacheAllowed) {
            fail(QStringLiteral("加载API失败"));
        } else if (cached.open(QIODevice::ReadOnly)) {
            const std::optional<QJsonValue> decoded = decodeAllowingFragments(cached.readAll(), nullptr);
            const QJsonValue stored = decoded.value_or(QJsonValue());
            applyReply(stored);
            if (complete)
                complete(routeURLOf(stored));
        } else {
            fail(QStringLiteral("加载失败, 也没有找到合适的缓存"));
        }
    });
}

// Keeps only the path of each production URL and puts it behind the service's scheme, host and
// port: an endpoint ending in /api/x?y=1 contributes /api/x. The path stays percent-encoded
// because the result is joined as text.
QHash<QString, QString> ZQAPIManager::defaultAPIInfo() {
    const QString devBase =
        QUrl(ZQ_CONFIGURATION_URL_KEY()).adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
    auto onDevServer = [&devBase](const QString& url) {
        const QUrl parsed(url);
        return devBase + parsed.path(QUrl::FullyEncoded);
    };
    return {
        {"ZQ_PING_LINE_API", onDevServer(ZQ_PING_LINE_API())},
        {"ZQM_SENDSTAR_API", onDevServer(ZQM_SENDSTAR_API())},
        {"ZQM_ACTCARD_SCORE_API", onDevServer(ZQM_ACTCARD_SCORE_API())},
        {"ZQ_PUTEP_DATA_API", onDevServer(ZQ_PUTEP_DATA_API())},
        {"ZQ_SHOWFIREINFO_API", onDevServer(ZQ_SHOWFIREINFO_API())},
        // No production endpoint of that name exists; the server itself stands for it.
        {"ZQM_ENTERROOM_API", devBase},
        {"ZQ_USERINFO_API_STUDENT", onDevServer(ZQ_USERINFO_API_STUDENT())},
        {"ZQM_USERINFO_API_STUDENT", onDevServer(ZQM_USERINFO_API_STUDENT())},
        {"ZQ_QOS_SWITCH_API_STUDENT", onDevServer(ZQ_QOS_SWITCH_API_STUDENT())},
        {"ZQM_HELP_PROBLEMS_API_STUDNET", onDevServer(ZQM_HELP_PROBLEMS_API_STUDNET())},
        {"ZQM_SENDHELP_API_STUDENT", onDevServer(ZQM_SENDHELP_API_STUDENT())},
        {"ZQM_HELP_STATUS_API_STUDENT", onDevServer(ZQM_HELP_STATUS_API_STUDENT())},
        {"ZQM_HELP_STATUS_API_TEACHER", onDevServer(ZQM_HELP_STATUS_API_TEACHER())},
        {"ZQ_USERINFO_API_TEACHER", onDevServer(ZQ_USERINFO_API_TEACHER())},
        {"ZQM_SENDHELP_API_TEACHER", onDevServer(ZQM_SENDHELP_API_TEACHER())},
        {"ZQM_HELP_PROBLEMS_API_TEACHER", onDevServer(ZQM_HELP_PROBLEMS_API_TEACHER())},
        {"ZQ_DEV_REMIND_API", onDevServer(ZQ_DEV_REMIND_API())},
        {"ZQM_USERINFO_API_TEACHER", onDevServer(ZQM_USERINFO_API_TEACHER())},
    };
}

// Reads the given settings on each call, leaving the configuration file and m_configuration alone.
// Absent values become an empty text and false.
QVariantMap ZQAPIManager::configurationOfIOS(const QSettings& userDefaults) {
    return {
        {ZQ_CONFIG_ROUTE_KEY, userDefaults.value(ZQ_CONFIG_ROUTE_KEY, QString()).toString()},
        {ZQ_CONFIG_CACHE_KEY, userDefaults.value(ZQ_CONFIG_CACHE_KEY, false).toBool()},
    };
}
