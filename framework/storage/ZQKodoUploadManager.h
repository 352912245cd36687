#pragma once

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

// Uploads local files to the Kodo object storage with its form upload: a
// multipart POST of "token", "key" and "file" to the upload host. The upload
// token (made by whoever owns the bucket) carries the access key, the policy
// and its signature; this side only passes it on. Uploads and their
// completions run on a thread of the manager's own.
class ZQKodoUploadManager {
public:
    // Milliseconds a transfer may go without bytes moving before it fails.
    static constexpr int DefaultIdleTimeoutMs = 30 * 1000;

    using Completion =
        std::function<void(const ZQKodoResponseInfo& info, const QString& key, const QVariantMap& response)>;

    // Plain http is refused for any host but a loopback address.
    explicit ZQKodoUploadManager(QUrl uploadHost, int idleTimeoutMs = DefaultIdleTimeoutMs);
    // Uploads still running are dropped; their completions are not called.
    ~ZQKodoUploadManager();
    ZQKodoUploadManager(const ZQKodoUploadManager&) = delete;
    ZQKodoUploadManager& operator=(const ZQKodoUploadManager&) = delete;

    // The host of the build's settings ("objectStorage/kodoUploadHost").
    static QUrl configuredUploadHost();

    // Any thread. The completion (may be empty) is called once, on the
    // manager's thread.
    void putFile(const QString& filePath, const QString& key, const QString& token, ZQKodoUploadOption option,
                 Completion completion);

    const QUrl& uploadHost() const { return m_uploadHost; }

private:
    const QUrl m_uploadHost;
    const int m_idleTimeoutMs;
    std::unique_ptr<ZQWorkerThread> m_thread;
    QPointer<QObject> m_worker;
};
