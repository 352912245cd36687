/*
 * Downloads HTTP bodies into partial files on one session thread and moves a finished file to its
 * place. downloadTask pairs a TransferCore, which does the work, with a NetworkTransfer handle
 * whose calls are posted to that thread, so the core needs no locks. begin picks the start offset,
 * send issues the request, takeHeaders judges the answer, readBody appends to the file, and
 * replyFinished leads to succeed, fail or continueByRange. Ending a transfer sets its phase to
 * Done, after which further calls do nothing. A record of validators and byte counts lets a later
 * transfer ask for just the remaining bytes.
 */
#include "ZQCDNetworkSession.h"

#include "ZQCDFileManager.h"
#include "ZQCDResumeRecord.h"
#include "ZQCDThreads.h"
#include "ZQCDWebAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <cstdio>
#include <sys/file.h>
#include <sys/stat.h>

// Held by the session and by its transfer handles, so the thread stays available to a handle that
// outlives the session object.
struct ZQCDNetworkSession::Shared {
    Shared(const QString& cachesFolder, Options options)
        : thread(new ZQWorkerThread(QStringLiteral("ZQCDownloader")))
        , files(cachesFolder)
        , options(options) {
        // A QNetworkAccessManager must be used on the thread it lives on, so it is made there.
        // Replies are deleted by dropReply, not by the manager.
        thread->call([this] {
            auto* manager = new QNetworkAccessManager;
            manager->setAutoDeleteReplies(false);
            network = thread->adopt(manager);
        });
    }

    ZQCDWorkerThreadPointer thread;
    QPointer<QNetworkAccessManager> network;
    const ZQCDFileManager files;
    const Options options;
};

namespace {

// One transfer's work, all of it on the session's thread.
class TransferCore : public std::enable_shared_from_this<TransferCore> {
public:
    // Copies what it needs out of the shared state instead of holding on to it, so a core does not
    // keep the session's thread alive.
    TransferCore(std::shared_ptr<ZQCDNetworkSession::Shared> shared, const ZQCDTransferRequest& request,
                 ZQCDTransferCallbacks callbacks)
        : m_network(shared->network)
        , m_files(shared->files)
        , m_readBufferSize(shared->options.readBufferSize)
        , m_request(request)
        , m_callbacks(std::move(callbacks)) {}

    ~TransferCore() { closePartial(); }

    // The first call starts the transfer; later ones undo a suspend. readBody ignored the signals
    // that came during the pause, so the waiting bytes are read here by hand, and an ending that
    // replyFinished put off is carried out now.
    void resume() {
        if (m_phase == Phase::Done)
            return;
        if (m_phase == Phase::Idle) {
            m_paused = false;
            begin();
            return;
        }
        if (!m_paused)
            return;
        m_paused = false;
        if (!m_reply)
            return;
        if (m_finishedWhilePaused)
            replyFinished(m_reply);
        else
            readBody(m_reply);
    }

    // The request is not stopped, just no longer read: with a read buffer size set, Qt stops
    // taking in data once the buffer is full. The server may drop such a stalled connection, so
    // the pause is remembered for replyFinished.
    void suspend() {
        if (m_phase == Phase::Done)
            return;
        m_paused = true;
        if (m_reply)
            m_replyWasPaused = true;
    }

    // Calls done before the completion. An idle transfer gives back the resume data it came with;
    // a running one gives a fresh record when it holds the key's shared partial file, and
    // otherwise empty data, with its own file removed.
    void cancel(const std::function<void(const QByteArray&)>& done) {
        if (m_phase == Phase::Done)
            return;
        QByteArray data;
        if (m_phase == Phase::Idle) {
            data = m_request.resumeData;
        } else {
            // Closing writes out QFile's buffer and gives up the lock, so the bytes the record
            // counts are in the file before another transfer can continue it.
            dropReply();
            closePartial();
            if (m_keepsPartial)
                data = record();
            else
                removePartial();
        }
        if (done)
            done(data);
        complete({}, ZQCDError::network(QNetworkReply::OperationCanceledError, QStringLiteral("cancelled")));
    }

    // The transfer's owner is gone: end it without a word.
    void abandon() {
        if (m_phase == Phase::Done)
            return;
        // The phase and the callbacks go first, so nothing below can report to an owner that no
        // longer exists. A shared partial file stays, and the record last passed to
        // resumeDataChanged can still continue it.
        m_phase = Phase::Done;
        m_callbacks = {};
        dropReply();
        closePartial();
        if (!m_keepsPartial)
            removePartial();
    }

private:
    enum class Phase { Idle, Running, Done };
    enum class Verdict { Take, Discard, Replaced };

    void begin() {
        m_phase = Phase::Running;
        if (!ZQCDWebAddress::isFetchable(m_request.request.url())) {
            fail(ZQCDError::network(QNetworkReply::ProtocolUnknownError,
                                    QStringLiteral("only http and https addresses are downloaded")));
            return;
        }
        const std::optional<QString> folder = m_files.tmpfilePathByKey(m_request.key);
        if (!folder) {
            fail(ZQCDError::transfer(ZQCDError::FileCode,
                                     QStringLiteral("the partial file's folder cannot be made")));
            return;
        }
        m_folder = *folder;
        if (!openPartial(m_request.resumable)) {
            fail(ZQCDError::transfer(ZQCDError::FileCode, m_partial->errorString()));
            return;
        }
        m_validators = ZQCDResumeRecord();
        m_validators.url = m_request.request.url().toEncoded();
        qint64 from = 0;
        if (m_keepsPartial && !m_request.resumeData.isEmpty()) {
            const std::optional<ZQCDResumeRecord> record = ZQCDResumeRecord::fromJson(m_request.resumeData);
            // The file's length decides, not the record's count, since bytes may have been written
            // after the record was saved. With received 300 and total 1000, a file of 450 bytes
            // continues from 450. A file of 200 bytes has lost data and one of 1000 leaves nothing
            // to ask for; both start from 0.
            const qint64 length = m_partial->size();
            // Only bytes this record's transfer wrote for this address may be
            // continued; anything else starts over rather than splice.
            if (record && record->url == m_validators.url && length > 0 && record->received <= length &&
                (record->total < 0 || length < record->total) && !record->ifRange().isEmpty()) {
                m_validators = *record;
                from = length;
            }
        }
        // This also moves the write position to the offset and sets m_written; when it fails, it
        // has already ended the transfer.
        if (!truncateTo(from))
            return;
        send(from);
    }

    // Starts one request whose body belongs at byte `from`, where the partial file must already be
    // positioned. The flags of the previous reply are reset, but m_restartedFromZero is kept,
    // because restartFromZero is allowed once per transfer.
    void send(qint64 from) {
        m_offset = from;
        m_headersTaken = false;
        m_discardBody = false;
        m_replyWasPaused = false;
        m_finishedWhilePaused = false;
        // The pointer turns null when the manager is deleted with its thread.
        if (!m_network) {
            fail(ZQCDError::network(QNetworkReply::OperationCanceledError,
                                    QStringLiteral("the session has ended")));
            return;
        }
        QNetworkRequest request = m_request.request;
        // Ranges count bytes of the body as sent: a compressed body that Qt
        // inflates could not be continued.
        request.setRawHeader("Accept-Encoding", "identity");
        // With 450 bytes present this asks for "bytes=450-". If-Range makes a server whose copy
        // has changed send the whole body instead of a range that would not match the stored part.
        if (from > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + "-");
            request.setRawHeader("If-Range", m_validators.ifRange());
        }
        QNetworkReply* reply = m_network->get(request);
        reply->setReadBufferSize(m_readBufferSize);
        m_reply = reply;
        // The connections hold the core weakly, so they do not keep it alive, and compare the
        // reply, so a signal of one that was replaced is ignored.
        const std::weak_ptr<TransferCore> weak = weak_from_this();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, reply] {
            if (const auto self = weak.lock(); self && self->m_reply == reply && !self->m_paused)
                self->readBody(reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
            if (const auto self = weak.lock(); self && self->m_reply == reply)
                self->readBody(reply);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
            if (const auto self = weak.lock(); self && self->m_reply == reply)
                self->replyFinished(reply);
        });
    }

    // Judges the answer once its head is there.
    Verdict takeHeaders(QNetworkReply* reply) {
        // A reply is judged once; later calls repeat the verdict.
        if (m_headersTaken)
            return m_discardBody ? Verdict::Discard : Verdict::Take;
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid()) {
            // No answer yet, or no answer at all (the connection failed).
            if (reply->isFinished())
                m_discardBody = m_headersTaken = true;
            // With m_headersTaken still false, Discard means wait: readBody then leaves the
            // buffered bytes alone.
            return Verdict::Discard;
        }
        // A 3xx on a finished reply was not followed, so it falls through to the last branch and
        // counts as an error page.
        const int status = statusAttribute.toInt();
        // A redirection that Qt follows: the answer to judge comes after it.
        if (status >= 300 && status < 400 && !reply->isFinished())
            return Verdict::Discard;
        m_headersTaken = true;
        if (status == 206) {
            // The range must begin at the offset, run to the end of the file and agree with the
            // total already known. Asked from 450 of 1000, "bytes 450-999/1000" fits, as 999 is
            // 1000 - 1; a range ending at 799 does not.
            const std::optional<ZQCDContentRange> range =
                ZQCDContentRange::parse(reply->rawHeader("Content-Range"));
            const bool fits =
                range && range->first == m_offset && range->last == range->complete - 1 &&
                (m_offset == 0 || m_validators.total < 0 || range->complete == m_validators.total);
            if (!fits) {
                // The stored part may be to blame, so it is dropped and the whole body asked for
                // once. At offset 0, or after such a restart, the transfer fails.
                if (m_offset > 0 && !m_restartedFromZero) {
                    restartFromZero();
                    return Verdict::Replaced;
                }
                fail(ZQCDError::transfer(
                    ZQCDError::BadRangeCode,
                    QStringLiteral("a partial answer for bytes that were not asked for")));
                return Verdict::Replaced;
            }
            m_total = range->complete;
            takeValidators(reply, false);
        } else if (status >= 200 && status < 300) {
            // The whole body again: the origin changed or ignores ranges.
            if (m_offset > 0 && !truncateTo(0))
                return Verdict::Replaced;
            m_offset = 0;
            // Without a Content-Length the total is -1, and replyFinished cannot tell a short body
            // from a whole one.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            m_total = length.isValid() ? length.toLongLong() : -1;
            takeValidators(reply, true);
        } else if (status == 416 && m_offset > 0 && !m_restartedFromZero) {
            // A 416 says that the offset lies at or past the end of what the server has, so the
            // stored part is no beginning of it.
            restartFromZero();
            return Verdict::Replaced;
        } else {
            // An error page is no download: its body is dropped.
            m_discardBody = true;
            return Verdict::Discard;
        }
        // Reported before this reply's body is written, so an owner that stores the record can
        // continue even if the program ends midway.
        if (m_keepsPartial && m_callbacks.resumeDataChanged)
            m_callbacks.resumeDataChanged(record());
        return Verdict::Take;
    }

    // A 206 may leave validators out, and the known ones then still hold. A whole new body
    // replaces them even with empty values, because an old ETag must not vouch for new bytes.
    void takeValidators(QNetworkReply* reply, bool replace) {
        const QByteArray etag = reply->rawHeader("ETag");
        const QByteArray lastModified = reply->rawHeader("Last-Modified");
        if (replace || !etag.isEmpty())
            m_validators.etag = etag;
        if (replace || !lastModified.isEmpty())
            m_validators.lastModified = lastModified;
        m_validators.total = m_total;
    }

    void readBody(QNetworkReply* reply) {
        if (m_paused || m_phase != Phase::Running)
            return;
        switch (takeHeaders(reply)) {
        // Another request has been sent or the transfer has ended, so this reply must not be read
        // any further.
        case Verdict::Replaced:
            return;
        case Verdict::Discard:
            // An error page is read and dropped, since a full read buffer would keep the reply
            // from finishing.
            if (m_headersTaken)
                reply->readAll();
            return;
        case Verdict::Take:
            break;
        }
        const QByteArray data = reply->readAll();
        if (data.isEmpty())
            return;
        if (m_partial->write(data) != data.size()) {
            fail(ZQCDError::transfer(ZQCDError::FileCode, m_partial->errorString()));
            return;
        }
        // Counts from the start of the file, not of this reply: a transfer continued at 450
        // reports 460 of 1000 after ten more bytes.
        m_written += data.size();
        if (m_callbacks.progress)
            m_callbacks.progress(m_written, m_total);
    }

    void replyFinished(QNetworkReply* reply) {
        if (m_paused) {
            // The rest waits in Qt's buffer until the transfer goes on.
            m_finishedWhilePaused = true;
            return;
        }
        // Takes the bytes still buffered. This can restart or fail the transfer, so the check
        // below makes sure that this reply is still the current one.
        readBody(reply);
        if (m_reply != reply || m_phase != Phase::Running)
            return;
        const QNetworkReply::NetworkError code = reply->error();
        // A redirection that was not followed can finish without a network error; the HTTP status
        // is then the error reported.
        if (m_discardBody) {
            fail(code != QNetworkReply::NoError
                     ? ZQCDError::network(code, reply->errorString())
                     : ZQCDError::transfer(
                           ZQCDError::BadStatusCode,
                           QStringLiteral("HTTP status %1")
                               .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())));
            return;
        }
        // The count is checked even without a network error: 900 of 1000 bytes is an incomplete
        // body. A total of -1 skips the check.
        std::optional<ZQCDError> error;
        if (code != QNetworkReply::NoError)
            error = ZQCDError::network(code, reply->errorString());
        else if (m_total >= 0 && m_written != m_total)
            error = ZQCDError::transfer(ZQCDError::IncompleteBodyCode,
                                        QStringLiteral("%1 of %2 bytes came").arg(m_written).arg(m_total));
        if (!error) {
            succeed();
            return;
        }
        // The server may have dropped the connection because of the pause, so the rest is asked
        // for instead of failing. send clears the flag, so a further break without another pause
        // does fail.
        if (m_replyWasPaused) {
            continueByRange();
            return;
        }
        fail(*error);
    }

    void continueByRange() {
        dropReply();
        const qint64 from = m_written;
        // A range needs bytes to keep, a validator to prove that they belong to the same file, and
        // something left to fetch. Otherwise the whole body is fetched anew.
        if (from > 0 && !m_validators.ifRange().isEmpty() && (m_total < 0 || from < m_total)) {
            send(from);
            return;
        }
        if (truncateTo(0))
            send(0);
    }

    void restartFromZero() {
        // Set before the new request, so that its answer cannot cause a second restart.
        m_restartedFromZero = true;
        dropReply();
        // The address survives because begin compares it when a later transfer reads the record.
        // The validators and the total described the dropped bytes and go with them.
        const QByteArray url = m_validators.url;
        m_validators = ZQCDResumeRecord();
        m_validators.url = url;
        m_total = -1;
        if (truncateTo(0))
            send(0);
    }

    // ext4 treats a file cut to nothing as one about to be replaced and
    // pushes all of it to the disk when it is closed, which would stall this
    // thread for the whole body at the end of a large download. So a file of
    // the right length is left alone, and starting over takes a new file.
    bool truncateTo(qint64 length) {
        const qint64 size = m_partial->size();
        bool done = true;
        if (size != length && length == 0) {
            // Removed while still held, so that no other transfer takes the
            // old file in between.
            done = QFile::remove(m_partialPath);
            m_partial->close();
            // The old lock ended with the close, so another transfer may take the name first.
            // openPartial then falls back to a file of its own, and m_keepsPartial turns false.
            done = done && openPartial(m_keepsPartial);
        } else if (size != length) {
            done = m_partial->resize(length);
        }
        // Callers must return at once on false, because fail has then closed the file and run the
        // completion.
        if (!done || !m_partial->seek(length)) {
            fail(ZQCDError::transfer(ZQCDError::FileCode, m_partial->errorString()));
            return false;
        }
        m_written = length;
        return true;
    }

    // The file is moved while it is still held, so that no other transfer
    // of the key takes it on the way.
    void succeed() {
        dropReply();
        // The last bytes may still be in QFile's buffer and must be in the file before it appears
        // under its final name.
        const bool flushed = m_partial->flush();
        const QString destination =
            m_request.location.isLocalFile() ? m_request.location.toLocalFile() : QString();
        if (!flushed || destination.isEmpty()) {
            fail(ZQCDError::transfer(ZQCDError::FileCode,
                                     QStringLiteral("the file cannot be put at its place")));
            return;
        }
        QDir().mkpath(QFileInfo(destination).absolutePath());
        // rename(2) replaces a file of that name at once; across file systems
        // Qt copies.
        bool placed = std::rename(QFile::encodeName(m_partialPath).constData(),
                                  QFile::encodeName(destination).constData()) == 0;
        if (!placed) {
            // QFile::rename does not overwrite, so an older file has to go first.
            QFile::remove(destination);
            placed = QFile::rename(m_partialPath, destination);
        }
        closePartial();
        if (!placed) {
            fail(ZQCDError::transfer(ZQCDError::FileCode,
                                     QStringLiteral("the file cannot be put at its place")));
            return;
        }
        // rmdir removes an empty folder only, so partial files of other transfers of the key are
        // not lost.
        QDir().rmdir(m_folder);
        complete(QUrl::fromLocalFile(destination), std::nullopt);
    }

    // Common end of failed transfers. The shared partial file stays for a later one; a file of the
    // transfer's own has no record leading to it and is removed.
    void fail(const ZQCDError& error) {
        dropReply();
        closePartial();
        if (!m_keepsPartial)
            removePartial();
        complete({}, error);
    }

    void complete(const QUrl& location, const std::optional<ZQCDError>& error) {
        // The phase changes and the callbacks are taken out before the call, so the completion
        // runs once and finds the transfer already over.
        m_phase = Phase::Done;
        const auto completion = std::move(m_callbacks.completion);
        m_callbacks = {};
        if (completion)
            completion(location, error);
    }

    QByteArray record() const {
        ZQCDResumeRecord record = m_validators;
        record.received = m_written;
        // Before an answer has given a total, the one from the stored record is used.
        record.total = m_total >= 0 ? m_total : m_validators.total;
        // More bytes than announced, such as 1010 of 1000, make the total unknown, so a record
        // does not contradict itself.
        if (record.total >= 0 && record.received > record.total)
            record.total = -1;
        return record.toJson();
    }

    void dropReply() {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply;
        // abort() emits finished, which would lead back into replyFinished; clearing the pointer
        // and disconnecting first prevents that. Deletion is deferred because this may run inside
        // one of the reply's own signals.
        m_reply = nullptr;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }

    // A resumable transfer writes the key's one partial file, which a later
    // transfer continues, only while no other transfer holds it, in this
    // program or another; else, like a transfer that is not kept for later,
    // it writes a file of its own, and leaves no resume data. So two
    // transfers of one key never write into each other.
    bool openPartial(bool shared) {
        m_keepsPartial = false;
        if (shared) {
            const QString path = QDir(m_folder).filePath(QStringLiteral("partial"));
            auto file = std::make_unique<QFile>(path);
            if (file->open(QIODevice::ReadWrite) && holdsAlone(*file, path)) {
                m_partialPath = path;
                m_partial = std::move(file);
                m_keepsPartial = true;
                return true;
            }
        }
        // The random part keeps such files of one key apart. m_keepsPartial is still false here,
        // so the file is removed unless it is moved to its place.
        m_partialPath = QDir(m_folder).filePath(QStringLiteral("partial-") +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_partial = std::make_unique<QFile>(m_partialPath);
        return m_partial->open(QIODevice::ReadWrite);
    }

    // Whether the open file is locked for this transfer and still the one
    // the path names (another transfer may have removed it meanwhile).
    static bool holdsAlone(const QFile& file, const QString& path) {
        // flock belongs to the opened file, so it also separates two transfers within this
        // program. LOCK_NB fails at once instead of blocking the session's thread, and closing the
        // file releases the lock.
        if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
            return false;
        struct stat opened {};
        struct stat named {};
        return ::fstat(file.handle(), &opened) == 0 &&
               ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }

    void closePartial() {
        if (m_partial) {
            m_partial->close();
            m_partial.reset();
        }
    }

    void removePartial() {
        // The path is still empty when the transfer ended before a partial file was opened, as
        // with an address that is not http or https.
        if (m_partialPath.isEmpty())
            return;
        QFile::remove(m_partialPath);
        QDir().rmdir(m_folder);
    }

    const QPointer<QNetworkAccessManager> m_network;
    const ZQCDFileManager m_files;
    const qint64 m_readBufferSize;
    const ZQCDTransferRequest m_request;
    ZQCDTransferCallbacks m_callbacks;

    Phase m_phase = Phase::Idle;
    QString m_folder;
    QString m_partialPath;
    std::unique_ptr<QFile> m_partial;
    // The reply being listened to; null between requests and after the end.
    QPointer<QNetworkReply> m_reply;
    // Describes the bytes in the partial file: their address, validators and total size.
    ZQCDResumeRecord m_validators;
    // Where the current request's body starts in the partial file.
    qint64 m_offset = 0;
    // Bytes in the partial file.
    qint64 m_written = 0;
    // Size of the whole file, counted from byte 0 even when a range is fetched; -1 while unknown.
    qint64 m_total = -1;
    bool m_paused = false;
    bool m_headersTaken = false;
    bool m_discardBody = false;
    bool m_replyWasPaused = false;
    // The reply ended during a pause; resume then runs replyFinished.
    bool m_finishedWhilePaused = false;
    bool m_restartedFromZero = false;
    // Whether the partial file is the key's shared one, kept for a later transfer.
    bool m_keepsPartial = false;
};

// What the task holds: every call hops to the session's thread.
class NetworkTransfer : public ZQCDTransfer {
public:
    NetworkTransfer(std::shared_ptr<ZQCDNetworkSession::Shared> shared, std::shared_ptr<TransferCore> core)
        : m_shared(std::move(shared))
        , m_core(std::move(core)) {}

    ~NetworkTransfer() override {
        // The core moves into the posted call, so its reply and file are dealt with on the
        // session's thread, wherever the handle is destroyed.
        m_shared->thread->post([core = std::move(m_core)] { core->abandon(); });
    }

    void resume() override {
        m_shared->thread->post([core = m_core] { core->resume(); });
    }
    void suspend() override {
        m_shared->thread->post([core = m_core] { core->suspend(); });
    }
    void cancel() override {
        m_shared->thread->post([core = m_core] { core->cancel({}); });
    }
    // `done` runs on the session's thread, and is not called when the transfer has already ended.
    void cancelByProducingResumeData(std::function<void(const QByteArray&)> done) override {
        m_shared->thread->post([core = m_core, done = std::move(done)] { core->cancel(done); });
    }

private:
    std::shared_ptr<ZQCDNetworkSession::Shared> m_shared;
    std::shared_ptr<TransferCore> m_core;
};

} // namespace

ZQCDNetworkSession::ZQCDNetworkSession(const QString& cachesFolder, Options options)
    : m_shared(std::make_shared<Shared>(cachesFolder, options)) {}

ZQCDNetworkSession::~ZQCDNetworkSession() = default;

ZQCDSessionFactory ZQCDNetworkSession::factory(const QString& cachesFolder, Options options) {
    // Calling the returned function makes a new session with a thread and network manager of its
    // own.
    return [cachesFolder, options]() -> std::shared_ptr<ZQCDSession> {
        return std::make_shared<ZQCDNetworkSession>(cachesFolder, options);
    };
}

std::shared_ptr<ZQCDTransfer> ZQCDNetworkSession::downloadTask(const ZQCDTransferRequest& request,
                                                               ZQCDTransferCallbacks callbacks) {
    // The core starts idle: no file is opened and nothing is sent until resume is called.
    auto core = std::make_shared<TransferCore>(m_shared, request, std::move(callbacks));
    return std::make_shared<NetworkTransfer>(m_shared, std::move(core));
}
