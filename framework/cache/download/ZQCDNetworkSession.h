#pragma once

#include "ZQCDSession.h"

#include <QString>
#include <memory>

struct ZQCDNetworkSessionOptions {
    // What Qt holds of a body that was not read yet. Unbounded, Qt reads far
    // ahead and a large body moves at a fraction of the line's speed; around
    // 1 MiB a download from loopback keeps up with curl (bench/download_bench).
    qint64 readBufferSize = 1024 * 1024;
};

// The HTTP client of a downloader: one QNetworkAccessManager on a thread of
// its own. A transfer writes its body to a partial file in the download
// folder's "tmp/<key digest>/" and moves it to its place when it is whole.
//
// A resumable transfer's partial file is "tmp/<key digest>/partial", held
// locked while the transfer runs, and its resume data a ZQCDResumeRecord; a
// second transfer of the key meanwhile writes a file of its own and leaves no
// resume data. Continuing from them asks for
// "Range: bytes=<partial length>-" under "If-Range" (the strong ETag, else the
// Last-Modified date; with neither the transfer starts over). A 206 must
// carry "Content-Range: bytes <length>-<N-1>/<N>", else the transfer starts
// over once from the first byte; a 200 replaces what the partial held.
//
// Suspending stops reading the body: Qt's read buffer is bounded, so TCP
// holds the server and `resume` continues the same connection. Qt notices a
// connection that the server closed meanwhile only when reading starts again,
// so the first error of a reply that was suspended counts as one that came
// during the pause: the transfer goes on at once with a range from its
// partial file instead of failing.
class ZQCDNetworkSession : public ZQCDSession {
public:
    using Options = ZQCDNetworkSessionOptions;

    ZQCDNetworkSession(const QString& cachesFolder, Options options);
    ~ZQCDNetworkSession() override;
    ZQCDNetworkSession(const ZQCDNetworkSession&) = delete;
    ZQCDNetworkSession& operator=(const ZQCDNetworkSession&) = delete;

    // A new session for each downloader that asks.
    static ZQCDSessionFactory factory(const QString& cachesFolder, Options options = {});

    std::shared_ptr<ZQCDTransfer> downloadTask(const ZQCDTransferRequest& request,
                                               ZQCDTransferCallbacks callbacks) override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
