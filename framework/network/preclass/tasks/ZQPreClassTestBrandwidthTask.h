#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

// The download speed: from the first data of a large file on, the bytes that
// arrive in ten sampling ticks, as {"speed": "%.2fMbps"} in units of 2^20 bits
// per second. The pre-class variant falls back from the first file to a
// second one; when no file can be had the speed is "0.0Mbps". The
// teacher-recruitment ("TR") variant downloads a file of its own. A task that
// has finished cancels its downloads and cannot run again.
class ZQPreClassTestBrandwidthTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 45000;
    static constexpr int RequestTimeoutMs = 15000;
    static constexpr int SampleTickMs = 1000;
    static constexpr int SampleTicks = 10;

    // The file being fetched (the stage of the test).
    enum class Download { None, FirstFile, SecondFile, TrFile };

    struct Files {
        QUrl first;
        QUrl second;
        QUrl tr;
        // The three files of the settings.
        static Files configured();
    };

    explicit ZQPreClassTestBrandwidthTask(Files files = Files::configured(), int timeoutMs = DefaultTimeoutMs,
                                          int requestTimeoutMs = RequestTimeoutMs,
                                          int sampleTickMs = SampleTickMs, QObject* parent = nullptr,
                                          ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQPreClassTestBrandwidthTask() override;

    // The teacher-recruitment variant: the TR file alone.
    void startTrTestWithCompletion(Completion completion);

    Download currentDownload() const { return m_currentDownloadUrl; }
    qint64 totalBytes() const { return m_totalBytes; }

    // "%.2fMbps" of the bytes over ten seconds.
    static QString speedText(qint64 totalBytes);
    static QVariantMap failedSpeed() { return {{QStringLiteral("speed"), QStringLiteral("0.0Mbps")}}; }

protected:
    void startTest() override;
    QVariantMap failureResult() const override { return failedSpeed(); }
    void stopTest() override;

private:
    void download(Download stage);
    void onData(QNetworkReply* reply);
    void onFinished(QNetworkReply* reply);
    void onTick();
    void reset();

    Files m_files;
    int m_requestTimeoutMs;
    int m_sampleTickMs;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    ZQTimer m_timer;
    double m_time = 0;
    qint64 m_totalBytes = 0;
    Download m_currentDownloadUrl = Download::None;
    bool m_invalidated = false;
};
