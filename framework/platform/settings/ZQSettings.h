#pragma once

#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// The build's settings, made first by the composition root: the platform's host roles (each a scheme plus
// host and optional port), its pages and the service credentials. Values come from, in order of precedence:
// overrides set in-process (tests), the INI file named by the environment variable TANDEO_SETTINGS, and the
// compile-time defaults.
class ZQSettings {
public:
    // Keys of the settings file.
    static constexpr const char* StartPage = "pages/start";
    static constexpr const char* ApiGateway = "hosts/apiGateway";
    static constexpr const char* BrandGateway = "hosts/brandGateway";
    static constexpr const char* ClassroomService = "hosts/classroom";
    static constexpr const char* TencentProbe = "hosts/tencentProbe";
    static constexpr const char* QosCollector = "hosts/qosCollector";
    static constexpr const char* EnvService = "hosts/envService";
    // Further hosts that serve platform pages, comma separated.
    static constexpr const char* PageHosts = "hosts/pageHosts";
    // The page hosts of the four lines (host names only; each line has its own scheme).
    static constexpr const char* LineClassroomHost = "lines/classroomHost";
    static constexpr const char* LineWebHost = "lines/webHost";
    static constexpr const char* LineSecondClassroomHost = "lines/secondClassroomHost";
    static constexpr const char* LineSecondWebHost = "lines/secondWebHost";
    // Well-known public web hosts (host names) that the network watch pings.
    static constexpr const char* PublicHostFacebook = "publicHosts/facebook";
    static constexpr const char* PublicHostGoogle = "publicHosts/google";
    static constexpr const char* PublicHostBaidu = "publicHosts/baidu";
    static constexpr const char* PublicHostQQ = "publicHosts/qq";
    // The outside training site (a host name); empty when there is none.
    static constexpr const char* TrainingSiteHost = "hosts/trainingSite";
    // The native classroom's room-information hosts (host names with optional
    // ports): the primary and its alternative.
    static constexpr const char* RoomInfoHost = "hosts/roomInfo";
    static constexpr const char* RoomInfoAlternativeHost = "hosts/roomInfoAlternative";
    // The two host names (resolving to this machine) under which the
    // platform's pages reach the local server of cached files: front-end files
    // and courseware. The native classroom's page is told the first.
    static constexpr const char* LocalFrontEndHost = "hosts/localFrontEnd";
    static constexpr const char* LocalCoursewareHost = "hosts/localCourseware";
    // The verification text agreed with the speech scoring service.
    static constexpr const char* SpeechVerifyCode = "speech/verifyCode";
    // The speech scoring service: its base address (scheme, host, optional
    // port) and the application id it gave this program; both empty unless
    // the build supplies them.
    static constexpr const char* SpeechServer = "speech/server";
    static constexpr const char* SpeechAppId = "speech/appId";
    // The Kodo object storage's form-upload host (a base URL with its
    // scheme), where speech recordings go when the speech service names Kodo.
    static constexpr const char* KodoUploadHost = "objectStorage/kodoUploadHost";
    // The Kodo object storage's region query (a base URL with its scheme),
    // which names the upload host of a bucket's region; the upload host above
    // takes the uploads it cannot place.
    static constexpr const char* KodoRegionQueryHost = "objectStorage/kodoRegionQueryHost";
    // Object storage: the endpoint of the log bucket's region (a base URL with
    // its scheme), the log bucket, and the access key pair (secrets, empty
    // unless the build supplies them).
    static constexpr const char* ObjectStorageEndpoint = "objectStorage/endpoint";
    static constexpr const char* ObjectStorageLogBucket = "objectStorage/logBucket";
    static constexpr const char* ObjectStorageAccessKeyId = "objectStorage/accessKeyId";
    static constexpr const char* ObjectStorageAccessKeySecret = "objectStorage/accessKeySecret";
    // Outside services of the pre-class test: the IP echo page (a whole URL),
    // and the bases (scheme, host, optional port) of the two speed-test files,
    // of the teacher-recruitment speed-test file and of the endpoint discovery.
    static constexpr const char* PreClassIpEchoPage = "preClassTest/ipEchoPage";
    static constexpr const char* PreClassSpeedTestCdn = "preClassTest/speedTestCdn";
    static constexpr const char* PreClassSpeedTestBucket = "preClassTest/speedTestBucket";
    static constexpr const char* PreClassSpeedTestTr = "preClassTest/speedTestTr";
    static constexpr const char* PreClassEndpointDiscovery = "preClassTest/endpointDiscovery";
    // The public IP-location service (a host name) of the testers' tools.
    static constexpr const char* IpLocationHost = "testTools/ipLocationHost";

    // The Agora engine's application id for media lines that carry none (32
    // lowercase hexadecimal characters); empty unless the build supplies it.
    static constexpr const char* AgoraFallbackAppId = "media/agoraFallbackAppId";
    // The Tencent engine's application id for media lines that carry none (a
    // number of 10 decimal digits); empty unless the build supplies it.
    static constexpr const char* TencentFallbackAppId = "media/tencentFallbackAppId";
    // The media server the engines meet on (a Janus address with its scheme);
    // empty, the engines of one process meet among themselves. Its token is a
    // secret, sent with every request when set and the media line carries no
    // pass of its own.
    static constexpr const char* MediaServer = "media/server";
    static constexpr const char* MediaServerToken = "media/serverToken";
    // The platform's internal test API: host name and port, reached by plain HTTP.
    static constexpr const char* InternalTestApiHost = "hosts/internalTestApi";

    // The web client's development host (scheme, host, optional port), and the
    // bases of the student's and the teacher's development environments, comma
    // separated, in order.
    static constexpr const char* DevHost = "devEnvironments/host";
    static constexpr const char* DevStudentEnvironments = "devEnvironments/student";
    static constexpr const char* DevTeacherEnvironments = "devEnvironments/teacher";

    // The local HTTPS server of cached courseware (reached under the two
    // local host names above): its PKCS#12 identity file and the passphrase
    // that opens it (a secret).
    static constexpr const char* LocalServerIdentity = "localServer/identity";
    static constexpr const char* LocalServerIdentityPassphrase = "localServer/identityPassphrase";

    // Reads the compile-time defaults and the file named by TANDEO_SETTINGS.
    ZQSettings();
    ZQSettings(const ZQSettings&) = delete;
    ZQSettings& operator=(const ZQSettings&) = delete;

    // The program's settings.
    static ZQSettings& shared();

    QString value(const QString& key) const;
    // A host role's base URL without a trailing slash ("https://api.example").
    QString hostBase(const QString& roleKey) const;

    // The keys of the platform's host roles, whose values are base URLs.
    static QStringList hostRoleKeys();
    // Why the program must not start with these settings: one text per host
    // role given without its scheme, naming the key and the value. Empty when
    // every role is usable.
    QStringList hostRoleProblems() const;

    // Host names (lower case) of every configured platform role and page.
    QSet<QString> platformHosts() const;
    bool isPlatformHost(const QUrl& url) const;

    QVariantMap overrides() const;
    void setOverrides(const QVariantMap& values);

    // Reads the file named by TANDEO_SETTINGS again (the program does this once at start).
    void reloadFile();

private:
    mutable QReadWriteLock m_lock;
    QVariantMap m_defaults;
    QVariantMap m_file;
    QVariantMap m_overrides;
};
