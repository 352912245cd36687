#pragma once

#include "ZQZOSManagerDelegate.h"
#include "ZQZOSUploadLane.h"
#include "storage/ZQKodoUploadManager.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>

// What the speech service's access token says about where recordings go.
struct ZQZOSAccessToken {
    // "kodo" or "oss".
    QString cloud;
    // Kodo: the upload token.
    QString kodoToken;
    // OSS: the bucket, the endpoint and the temporary keys.
    QString bucket;
    QString endpoint;
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
};

// What every upload manager of the process shares: the lane its file steps
// go through and the Kodo region hosts already asked for.
struct ZQZOSUploads {
    ZQZOSUploadLane& lane;
    std::shared_ptr<ZQKodoRegionHosts> kodoRegions;
};

// Uploads recordings to the object storage that the speech service's access
// token names (Kodo or OSS) and tells its delegate how the batch goes. File
// steps of every manager go, in order, through the lane where each waits for
// one of its permits, so that at most that many transfers run at once. Made
// and driven on the main thread; the lane outlives the manager.
class ZQZOSManager {
public:
    static constexpr int DefaultMaxConcurrentUploadCount = 10;

    // Kodo uploads go where the hosts given say; without an upload host, where
    // the build's settings say.
    explicit ZQZOSManager(ZQZOSUploads uploads, ZQKodoHosts kodoHosts = {});
    ~ZQZOSManager();
    ZQZOSManager(const ZQZOSManager&) = delete;
    ZQZOSManager& operator=(const ZQZOSManager&) = delete;

    // The transfers at a time of a lane made from here on. Values below 1
    // change nothing.
    static void setMaxConcurrnetUploadCount(int count);
    static int maxConcurrentUploadCount();

    // The request token of the service's token call: ".<URL-safe Base64 of
    // the pretty-printed JSON {requestId, client, clouds}>.".
    static QString getRequestToken();
    static QString dictionaryToJson(const QVariantMap& dictionary);
    // RFC 4648 Base64 with "-" and "_", without "=" padding, of the text's UTF-8 bytes.
    static QString safeUrlBase64Encode(const QString& text);
    // The reverse; none when the text is no such Base64.
    static std::optional<QString> safeUrlBase64Decode(const QString& text);
    // The second dot-separated part of the access token, decoded; none (and
    // the reason) for a token of one part, bad Base64, no JSON object or an
    // unknown cloud. OSS keys that cannot be read stay empty, which fails
    // their uploads' signing.
    static std::optional<ZQZOSAccessToken> decodeAccessToken(const QString& accessToken,
                                                             QString* problem = nullptr);

    // Uploads the i-th file under the i-th key. A batch that cannot start
    // (no files, lists of different lengths, a bad token) fails at once
    // without a key.
    void upload(const QString& accessToken, const QStringList& keyArr, const QStringList& filePathArr);
    // The running batch stops; its failures are not reported.
    void cancelUpload();

    bool isCancel() const;
    std::weak_ptr<ZQZOSManagerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZQZOSManagerDelegate> delegate);
    qint64 totalSize() const;
    QMap<QString, quint64> sizeDic() const;
    QMap<QString, float> progressDic() const;

    struct State;
    struct Batch;

private:
    void uploadByKodo(const std::shared_ptr<Batch>& batch, const QString& token);
    void uploadByOss(const std::shared_ptr<Batch>& batch, const ZQZOSAccessToken& token);

    ZQZOSUploads m_uploads;
    ZQKodoHosts m_kodoHosts;
    std::shared_ptr<State> m_state;
};
