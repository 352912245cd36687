/*
 * Answers each setting from three layers: overrides set at run time, then the file named by
 * TANDEO_SETTINGS, then the defaults built into the program. The constructor fills the defaults
 * and loads the file; from then on value() is the one lookup, and the host methods build on it, so
 * an override changes their results from the next call. One read-write lock guards overrides and
 * file values, while the defaults are not written after construction.
 */
#include "ZQSettings.h"

#include "ZQBuildDefaults.h"
#include "platform/process/ZQSharedObject.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>

Q_LOGGING_CATEGORY(lcSettings, "tandeo.settings")

ZQSettings& ZQSettings::shared() {
    return ZQSharedObject<ZQSettings>::get();
}

ZQSettings::ZQSettings() {
    // A key with no entry here, no override and no file value reads as an empty text. Each macro
    // has to be a string literal, because QStringLiteral accepts nothing else.
    m_defaults = {
        {StartPage, QStringLiteral(ZQ_DEFAULT_START_PAGE)},
        {ApiGateway, QStringLiteral(ZQ_DEFAULT_HOST_API_GATEWAY)},
        {BrandGateway, QStringLiteral(ZQ_DEFAULT_HOST_BRAND_GATEWAY)},
        {ClassroomService, QStringLiteral(ZQ_DEFAULT_HOST_CLASSROOM)},
        {TencentProbe, QStringLiteral(ZQ_DEFAULT_HOST_TENCENT_PROBE)},
        {QosCollector, QStringLiteral(ZQ_DEFAULT_HOST_QOS_COLLECTOR)},
        {EnvService, QStringLiteral(ZQ_DEFAULT_HOST_ENV_SERVICE)},
        {PageHosts, QStringLiteral(ZQ_DEFAULT_PAGE_HOSTS)},
        {LineClassroomHost, QStringLiteral(ZQ_DEFAULT_LINE_CLASSROOM_HOST)},
        {LineWebHost, QStringLiteral(ZQ_DEFAULT_LINE_WEB_HOST)},
        {LineSecondClassroomHost, QStringLiteral(ZQ_DEFAULT_LINE_SECOND_CLASSROOM_HOST)},
        {LineSecondWebHost, QStringLiteral(ZQ_DEFAULT_LINE_SECOND_WEB_HOST)},
        {PublicHostFacebook, QStringLiteral(ZQ_DEFAULT_PUBLIC_HOST_FACEBOOK)},
        {PublicHostGoogle, QStringLiteral(ZQ_DEFAULT_PUBLIC_HOST_GOOGLE)},
        {PublicHostBaidu, QStringLiteral(ZQ_DEFAULT_PUBLIC_HOST_BAIDU)},
        {PublicHostQQ, QStringLiteral(ZQ_DEFAULT_PUBLIC_HOST_QQ)},
        {TrainingSiteHost, QStringLiteral(ZQ_DEFAULT_TRAINING_SITE_HOST)},
        {RoomInfoHost, QStringLiteral(ZQ_DEFAULT_ROOM_INFO_HOST)},
        {RoomInfoAlternativeHost, QStringLiteral(ZQ_DEFAULT_ROOM_INFO_ALTERNATIVE_HOST)},
        {LocalFrontEndHost, QStringLiteral(ZQ_DEFAULT_LOCAL_FRONT_END_HOST)},
        {LocalCoursewareHost, QStringLiteral(ZQ_DEFAULT_LOCAL_COURSEWARE_HOST)},
        {SpeechVerifyCode, QStringLiteral(ZQ_DEFAULT_SPEECH_VERIFY_CODE)},
        {SpeechServer, QStringLiteral(ZQ_DEFAULT_SPEECH_SERVER)},
        {SpeechAppId, QStringLiteral(ZQ_DEFAULT_SPEECH_APP_ID)},
        {KodoUploadHost, QStringLiteral(ZQ_DEFAULT_KODO_UPLOAD_HOST)},
        {KodoRegionQueryHost, QStringLiteral(ZQ_DEFAULT_KODO_REGION_QUERY_HOST)},
        {ObjectStorageEndpoint, QStringLiteral(ZQ_DEFAULT_OBJECT_STORAGE_ENDPOINT)},
        {ObjectStorageLogBucket, QStringLiteral(ZQ_DEFAULT_OBJECT_STORAGE_LOG_BUCKET)},
        {ObjectStorageAccessKeyId, QStringLiteral(ZQ_DEFAULT_OBJECT_STORAGE_ACCESS_KEY_ID)},
        {ObjectStorageAccessKeySecret, QStringLiteral(ZQ_DEFAULT_OBJECT_STORAGE_ACCESS_KEY_SECRET)},
        {PreClassIpEchoPage, QStringLiteral(ZQ_DEFAULT_PRECLASS_IP_ECHO_PAGE)},
        {PreClassSpeedTestCdn, QStringLiteral(ZQ_DEFAULT_PRECLASS_SPEED_TEST_CDN)},
        {PreClassSpeedTestBucket, QStringLiteral(ZQ_DEFAULT_PRECLASS_SPEED_TEST_BUCKET)},
        {PreClassSpeedTestTr, QStringLiteral(ZQ_DEFAULT_PRECLASS_SPEED_TEST_TR)},
        {PreClassEndpointDiscovery, QStringLiteral(ZQ_DEFAULT_PRECLASS_ENDPOINT_DISCOVERY)},
        {IpLocationHost, QStringLiteral(ZQ_DEFAULT_IP_LOCATION_HOST)},
        {AgoraFallbackAppId, QStringLiteral(ZQ_DEFAULT_AGORA_FALLBACK_APP_ID)},
        {TencentFallbackAppId, QStringLiteral(ZQ_DEFAULT_TENCENT_FALLBACK_APP_ID)},
        {MediaServer, QStringLiteral(ZQ_DEFAULT_MEDIA_SERVER)},
        {MediaServerToken, QStringLiteral(ZQ_DEFAULT_MEDIA_SERVER_TOKEN)},
        {InternalTestApiHost, QStringLiteral(ZQ_DEFAULT_INTERNAL_TEST_API_HOST)},
        {DevHost, QStringLiteral(ZQ_DEFAULT_DEV_HOST)},
        {DevStudentEnvironments, QStringLiteral(ZQ_DEFAULT_DEV_STUDENT_ENVIRONMENTS)},
        {DevTeacherEnvironments, QStringLiteral(ZQ_DEFAULT_DEV_TEACHER_ENVIRONMENTS)},
        {LocalServerIdentity, QStringLiteral(ZQ_DEFAULT_LOCAL_SERVER_IDENTITY)},
        {LocalServerIdentityPassphrase, QStringLiteral(ZQ_DEFAULT_LOCAL_SERVER_IDENTITY_PASSPHRASE)},
    };
    reloadFile();
}

// Replaces the file layer as a whole: a key gone from the file falls back to its default, and with
// TANDEO_SETTINGS unset or empty the layer becomes empty. Overrides stay as they are.
void ZQSettings::reloadFile() {
    QVariantMap values;
    const QString path = qEnvironmentVariable("TANDEO_SETTINGS");
    if (!path.isEmpty()) {
        QSettings file(path, QSettings::IniFormat);
        if (file.status() != QSettings::NoError)
            qCWarning(lcSettings) << "cannot read the settings file" << path;
        for (const QString& key : file.allKeys())
            values.insert(key, file.value(key));
    }
    // The file is read before the lock is taken, so readers wait for the assignment and not for
    // the disk.
    QWriteLocker locker(&m_lock);
    m_file = values;
}

QString ZQSettings::value(const QString& key) const {
    QReadLocker locker(&m_lock);
    // Presence decides, not content: an override with an empty text still hides the file value and
    // the default.
    if (m_overrides.contains(key))
        return m_overrides.value(key).toString();
    if (m_file.contains(key)) {
        // QSettings splits unquoted values with commas into lists.
        const QVariant v = m_file.value(key);
        // toString() gives an empty text for a list of two, so "a.example,b.example" has to be
        // joined again here.
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString();
    }
    return m_defaults.value(key).toString();
}

QString ZQSettings::hostBase(const QString& roleKey) const {
    QString base = value(roleKey).trimmed();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

// A role added here gets the scheme check of hostRoleProblems(); platformHosts() keeps its own
// list and does not follow.
QStringList ZQSettings::hostRoleKeys() {
    return {ApiGateway, BrandGateway, ClassroomService, TencentProbe, QosCollector, EnvService};
}

QStringList ZQSettings::hostRoleProblems() const {
    // Without "scheme://" the endpoints of the role are not URLs, and a value
    // like "api.example:8443" would even read as a URL of the scheme "api.example".
    static const QRegularExpression withScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QStringList problems;
    for (const QString& key : hostRoleKeys()) {
        const QString base = value(key).trimmed();
        if (base.isEmpty() || withScheme.match(base).hasMatch())
            continue;
        problems.append(
            QStringLiteral("the setting %1 is \"%2\", which names no scheme; a host role's setting "
                           "is its base URL with the scheme, for example https://%2")
                .arg(key, base));
    }
    return problems;
}

QSet<QString> ZQSettings::platformHosts() const {
    QSet<QString> hosts;
    for (const char* key :
         {StartPage, ApiGateway, BrandGateway, ClassroomService, TencentProbe, QosCollector}) {
        const QString host = QUrl(value(key)).host().toLower();
        if (!host.isEmpty())
            hosts.insert(host);
    }
    for (const QString& host : value(PageHosts).split(',', Qt::SkipEmptyParts))
        hosts.insert(host.trimmed().toLower());
    // After a line switch the pages come from that line's host.
    for (const char* key : {LineClassroomHost, LineWebHost, LineSecondClassroomHost, LineSecondWebHost}) {
        // These settings are taken as bare host names; with a scheme in front, the entry would
        // never equal the host of a URL.
        const QString host = value(key).trimmed().toLower();
        if (!host.isEmpty())
            hosts.insert(host);
    }
    return hosts;
}

bool ZQSettings::isPlatformHost(const QUrl& url) const {
    const QString host = url.host().toLower();
    return !host.isEmpty() && platformHosts().contains(host);
}

QVariantMap ZQSettings::overrides() const {
    QReadLocker locker(&m_lock);
    return m_overrides;
}

// Replaces all overrides at once. To change one key, start from the copy overrides() returns and
// pass the whole map back; an empty map brings file values and defaults back into effect.
void ZQSettings::setOverrides(const QVariantMap& values) {
    QWriteLocker locker(&m_lock);
    m_overrides = values;
}
