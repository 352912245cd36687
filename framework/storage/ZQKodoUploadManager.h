#pragma once

#include "ZQKodoRegionHosts.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <memory>

class ZQWorkerThread;

// What a Kodo upload ended with: the HTTP status (0 when no answer came) and
// why it failed, when it did.
struct ZQKodoResponseInfo {
    int statusCode = 0;
    QString error;
    bool cancelled = false;

    bool isOK() const { return statusCode == 200 && error.isEmpty() && !cancelled; }
};

// The per-upload option: told the fraction sent, and asked on every step of
// the transfer whether to give up. Both are called on the uploader's thread
// and may be empty.
struct ZQKodoUploadOption {
    std::function<void(const QString& key, double fraction)> progress;
    std::function<bool()> cancellationSignal;
};

// Where Kodo uploads go: the region query that names a bucket's upload host,
// and the host that takes them when the query cannot answer. Without a query
// host every upload goes to the upload host.
struct ZQKodoHosts {
    ZQKodoHosts(QUrl uploadHost = {}, QUrl regionQueryHost = {})
        : upload(std::move(uploadHost))
        , regionQuery(std::move(regionQueryHost)) {}

    QUrl upload;
    QUrl regionQuery;

    // The hosts of the build's settings ("objectStorage/kodoUploadHost",
    // "objectStorage/kodoRegionQueryHost").
    static ZQKodoHosts configured();
};

// Uploads local files to the Kodo object storage with its form upload: a
// multipart POST of "token", "key" and "file" to the upload host of the
// bucket's region. The upload token (made by whoever owns the bucket) carries
// the access key, the policy with the bucket and its signature; this side
// passes it on, and reads the access key and the bucket to ask the region
// query (GET <query host>/v4/query?ak=…&bucket=…) for the bucket's upload
// host, which it keeps for the rest of the run, per bucket. When the query
// fails the upload goes to the configured upload host. Uploads and their
// completions run on a thread of the manager's own.
class ZQKodoUploadManager {
public:
    // Milliseconds a transfer may go without bytes moving before it fails.
    static constexpr int DefaultIdleTimeoutMs = 30 * 1000;
    // Milliseconds the region query may take.
    static constexpr int RegionQueryTimeoutMs = 10 * 1000;

    using Completion =
        std::function<void(const ZQKodoResponseInfo& info, const QString& key, const QVariantMap& response)>;

    // Plain http is refused for any host but a loopback address; the region
    // query's hosts take the scheme of the query host.
    // The region query's answers are kept in the table given, which every
    // manager of the process shares.
    ZQKodoUploadManager(std::shared_ptr<ZQKodoRegionHosts> regions, ZQKodoHosts hosts,
                        int idleTimeoutMs = DefaultIdleTimeoutMs);
    // Uploads still running are dropped; their completions are not called.
    ~ZQKodoUploadManager();
    ZQKodoUploadManager(const ZQKodoUploadManager&) = delete;
    ZQKodoUploadManager& operator=(const ZQKodoUploadManager&) = delete;

    // Any thread. The completion (may be empty) is called once, on the
    // manager's thread.
    void putFile(const QString& filePath, const QString& key, const QString& token, ZQKodoUploadOption option,
                 Completion completion);

    const QUrl& uploadHost() const { return m_hosts.upload; }
    const QUrl& regionQueryHost() const { return m_hosts.regionQuery; }

    // The bucket and the access key an upload token names; empty when it
    // names none.
    static QString bucketOf(const QString& token);
    static QString accessKeyOf(const QString& token);

private:
    const std::shared_ptr<ZQKodoRegionHosts> m_regions;
    const ZQKodoHosts m_hosts;
    const int m_idleTimeoutMs;
    std::unique_ptr<ZQWorkerThread> m_thread;
    QPointer<QObject> m_worker;
};
