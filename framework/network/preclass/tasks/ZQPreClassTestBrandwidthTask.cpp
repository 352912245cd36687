/*
 * Measures download speed by counting bytes over a fixed number of timer ticks. download starts a
 * request, onData counts what arrives and starts the sampler at the first bytes, and onTick
 * finishes with the speed at the last tick. onFinished deals with transfers that end without a
 * measurement, and moves from the first file to the second or gives up. The byte count, tick count
 * and current reply are shared by these steps, so reset must run between two files.
 */
#include "ZQPreClassTestBrandwidthTask.h"

#include "platform/settings/ZQSettings.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
Q_LOGGING_CATEGORY(lcSpeedTest, "tandeo.preclass")
} // namespace

namespace {
// The two parts are joined without a separator, so the path has to begin with a slash.
QUrl fileOn(const char* baseKey, const char* path) {
    return QUrl(ZQSettings::shared().hostBase(QLatin1String(baseKey)) + QLatin1String(path));
}
} // namespace

ZQPreClassTestBrandwidthTask::Files ZQPreClassTestBrandwidthTask::Files::configured() {
    return {fileOn(ZQSettings::PreClassSpeedTestCdn, "/static/data.bin?"),
            fileOn(ZQSettings::PreClassSpeedTestBucket, "/ittest/bigfile.kux"),
            fileOn(ZQSettings::PreClassSpeedTestTr, "/speedtest/bigfile.kux")};
}

ZQPreClassTestBrandwidthTask::ZQPreClassTestBrandwidthTask(Files files, int timeoutMs, int requestTimeoutMs,
                                                           int sampleTickMs, QObject* parent,
                                                           ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_files(std::move(files))
    , m_requestTimeoutMs(requestTimeoutMs)
    , m_sampleTickMs(sampleTickMs)
    , m_timer(timers, this) {}

// Cancels a running download while the members still exist; aborting the reply later could call
// back into a task already partly destroyed.
ZQPreClassTestBrandwidthTask::~ZQPreClassTestBrandwidthTask() {
    stopTest();
}

// Divides by the number of ticks and not by measured time, so the figure is per second only with
// ticks of 1000 ms. For 13107200 bytes: 1310720 a tick, 1.25 after the two divisions by 1024,
// times 8 gives "10.00Mbps".
QString ZQPreClassTestBrandwidthTask::speedText(qint64 totalBytes) {
    return QString::asprintf("%.2fMbps", double(totalBytes) / SampleTicks / 1024 / 1024 * 8);
}

void ZQPreClassTestBrandwidthTask::startTest() {
    download(Download::FirstFile);
}

void ZQPreClassTestBrandwidthTask::startTrTestWithCompletion(Completion completion) {
    startVariant(std::move(completion), [this] { download(Download::TrFile); });
}

void ZQPreClassTestBrandwidthTask::download(Download stage) {
    // Once stopTest has run, no new request may start.
    if (m_invalidated)
        return;
    m_currentDownloadUrl = stage;
    const QUrl url = stage == Download::FirstFile    ? m_files.first
                     : stage == Download::SecondFile ? m_files.second
                                                     : m_files.tr;
    QNetworkRequest request(url);
    // This limits the silence between data, not the whole transfer, so a slow but steady download
    // is not cut off by it.
    request.setTransferTimeout(m_requestTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onData(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void ZQPreClassTestBrandwidthTask::onData(QNetworkReply* reply) {
    // Counted and dropped: the file itself is not kept.
    const qint64 bytes = reply->skip(reply->bytesAvailable());
    if (bytes <= 0)
        return;
    // The sampling starts with the first bytes, so the time spent on connecting does not lower the
    // speed. After reset the count is 0 again, and the second file opens a window of its own.
    const bool first = m_totalBytes == 0;
    m_totalBytes += bytes;
    if (first && !m_timer.isActive())
        m_timer.start(m_sampleTickMs, true, [this] { onTick(); });
}

void ZQPreClassTestBrandwidthTask::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    // Only the current reply may change the stage or end the task.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    // The task's own cancellations never get here (it disconnects first), so
    // a cancelled transfer is the silence time-out: a failure like any other.
    if (reply->error() == QNetworkReply::NoError && m_timer.isActive())
        return; // the sampler gives the speed at its tenth tick
    // Reached on an error, even in the middle of sampling, and also when a transfer succeeded but
    // brought no data, since the sampler never started.
    const QNetworkReply::NetworkError error = reply->error();
    qCInfo(lcSpeedTest) << "speed-test download of" << reply->url().toString() << "failed:"
                        << (error == QNetworkReply::NoError ? QStringLiteral("no data")
                            : error == QNetworkReply::OperationCanceledError
                                ? QStringLiteral("no data for a while")
                                : reply->errorString());
    if (m_currentDownloadUrl == Download::FirstFile) {
        // Without this the bytes and ticks of the first file would count towards the second, and a
        // sampler still running would not start afresh.
        reset();
        download(Download::SecondFile);
        return;
    }
    // The second file and the TR file have no fallback, so their failure ends the task.
    finish(failedSpeed());
}

// The count is a double but goes up by whole ones, so the comparison for equality is exact.
void ZQPreClassTestBrandwidthTask::onTick() {
    m_time += 1;
    if (m_time == SampleTicks)
        finish({{QStringLiteral("speed"), speedText(m_totalBytes)}});
}

void ZQPreClassTestBrandwidthTask::reset() {
    m_time = 0;
    m_totalBytes = 0;
    m_timer.stop();
}

// Can run twice, from finish and again from the destructor; the second time the reply pointer is
// null and there is nothing left to cancel.
void ZQPreClassTestBrandwidthTask::stopTest() {
    m_invalidated = true;
    m_timer.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        // Must come before abort, which emits finished at once and would otherwise lead into
        // onFinished as if the download had failed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
