#pragma once

#include "ZQCDError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// One download of the HTTP client: it writes the body to a partial file and,
// when the body is whole, puts the file at its place. Every operation may be
// called from any thread and returns at once.
class ZQCDTransfer {
public:
    virtual ~ZQCDTransfer() = default;

    // Starts the transfer, or continues a suspended one.
    virtual void resume() = 0;
    // Stops taking the body in; the connection stays, so that `resume`
    // continues the same transfer.
    virtual void suspend() = 0;
    // Ends the transfer; its completion reports the cancellation.
    virtual void cancel() = 0;
    // The same, first handing over the resume data that lets a later
    // transfer continue where this one stopped (empty when there is none).
    virtual void cancelByProducingResumeData(std::function<void(const QByteArray&)> done) = 0;
};

struct ZQCDTransferRequest {
    QNetworkRequest request;
    // Names the partial file's folder (the item's identifier).
    QString key;
    // Where the finished file goes (a local file URL).
    QUrl location;
    // Resume data of an earlier transfer, or empty.
    QByteArray resumeData;
    // Whether the partial file outlives a failed or cancelled transfer, for a later one.
    bool resumable = false;
};

// Reported on a thread of the HTTP client.
struct ZQCDTransferCallbacks {
    // Bytes in the partial file and the whole length (-1 when unknown).
    std::function<void(qint64 completed, qint64 total)> progress;
    // Fresh resume data, each time the server has answered with a body to keep.
    std::function<void(const QByteArray& data)> resumeDataChanged;
    // The end: the file's place, or an error and no place.
    std::function<void(const QUrl& location, const std::optional<ZQCDError>& error)> completion;
};

// The HTTP client that a downloader's tasks share.
class ZQCDSession {
public:
    virtual ~ZQCDSession() = default;
    // A new transfer, not started yet: from the resume data when it holds
    // any, else from the request.
    virtual std::shared_ptr<ZQCDTransfer> downloadTask(const ZQCDTransferRequest& request,
                                                       ZQCDTransferCallbacks callbacks) = 0;
};

// Makes the session of one downloader when the downloader first needs one.
using ZQCDSessionFactory = std::function<std::shared_ptr<ZQCDSession>()>;
