// Both caches' downloads from Debian's nginx onto a disk that takes only the
// first MiB of a file: the process's file-size limit makes every write past
// it fail (SIGXFSZ ignored, so write gives EFBIG), as a full disk does.
#include "CacheTestSupport.h"
#include "NginxServer.h"
#include "ZQTestEnvironment.h"
#include "cache/ZQAudioFileCache.h"
#include "cache/config/ZQCacheFileModel.h"
#include "cache/manager/ZQFileDownloader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

constexpr qint64 MiB = 1 << 20;

// Limits the size of the files this process writes while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{rlim_t(bytes), m_previous.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

QStringList leftFiles(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class Delegate : public ZQFileDownloaderDelegate {
public:
    void downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>&, const QString& file) override {
        finished << file;
    }
    void downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>&,
                               const ZQCacheDownloadError& error) override {
        failed << error.code;
    }
    QStringList finished;
    QList<int> failed;
};

// How one download ended.
struct Outcome {
    bool failureRecorded = false;
    bool indexed = false;
    QStringList files;
};

class DownloadsOnAFullDisk : public ::testing::Test {
public:
    void SetUp() override {
        env.loginInClassroom();
        ASSERT_TRUE(TestSupport::NginxServer::available());
        www = cache.folder.filePath("www");
        QDir().mkpath(www + "/lesson");
        QFile body(www + "/lesson/long.mp3");
        ASSERT_TRUE(body.open(QIODevice::WriteOnly));
        body.write(QByteArray(4 * MiB, 'a'));
        body.close();
        TestSupport::NginxServer::Options options;
        options.root = www;
        QString error;
        ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();
    }

    Outcome intoTheAudioCache(const QString& url) {
        const ZQAudioFileCache::Places places{cache.folder.filePath("Documents/audioFile.plist"),
                                              cache.folder.filePath("Caches/ZQAudioCache")};
        ZQAudioFileCache audio(cache.files, env.qos, places);
        QSignalSpy ended(&audio, &ZQAudioFileCache::downloadEnded);
        {
            FileSizeLimit limit(MiB);
            EXPECT_TRUE(limit.isSet());
            audio.downLoadAudioUrl(url);
            EXPECT_TRUE(TestSupport::waitFor([&] { return ended.count() == 1; }, 20000));
        }
        Outcome outcome;
        for (const auto& entry : env.qos.entries())
            outcome.failureRecorded = outcome.failureRecorded || entry.subEvent == "PPT_AUDIO_CACHE_FAIL";
        outcome.indexed = !audio.plistDic().isEmpty() || audio.filePathSearchByAudioUrl(url).has_value() ||
                          (ended.count() == 1 && ended.first().at(1).toBool());
        outcome.files = leftFiles(places.cachesPath);
        return outcome;
    }

    Outcome intoTheCourseware(const QString& url) {
        Delegate delegate;
        ZQFileDownloader downloader(&delegate, cache.files);
        const auto item = std::make_shared<ZQCacheFileModel>(QJsonObject{{"url", url}, {"type", "file"}},
                                                             LocalPath::Domains());
        {
            FileSizeLimit limit(MiB);
            EXPECT_TRUE(limit.isSet());
            downloader.downloadItem(item);
            EXPECT_TRUE(TestSupport::waitFor(
                [&] { return delegate.failed.size() + delegate.finished.size() == 1; }, 20000));
        }
        cache.waitForStatements();
        Outcome outcome;
        outcome.failureRecorded = delegate.failed == QList<int>{ZQCacheDownloadError::TransferFailed};
        outcome.indexed = cache.files.filePathWithLocalSubPath(item->locationRelativePath()).has_value();
        outcome.files = leftFiles(cache.files.downloadTemporaryPath()) + leftFiles(cache.files.dataPath());
        return outcome;
    }

    ZQTestEnvironment env;
    CacheTestServices cache{env.qos};
    TestSupport::NginxServer nginx;
    QString www;
};

TEST_F(DownloadsOnAFullDisk, ACutDownloadFailsAndLeavesNothing) {
    const struct {
        const char* name;
        Outcome (DownloadsOnAFullDisk::*download)(const QString& url);
    } caches[] = {
        {"audio cache", &DownloadsOnAFullDisk::intoTheAudioCache},
        {"courseware downloader", &DownloadsOnAFullDisk::intoTheCourseware},
    };
    for (const auto& c : caches) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = (this->*c.download)(nginx.url("/lesson/long.mp3").toString());
        EXPECT_TRUE(outcome.failureRecorded);
        EXPECT_FALSE(outcome.indexed);
        EXPECT_EQ(outcome.files, QStringList());
    }
}

} // namespace
