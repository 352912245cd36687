// The courseware downloader fetches http and https addresses only: a local
// file, data or resource address that a list names is never copied in.
#include "cache/manager/ZQFileDownloader.h"
#include "CacheTestSupport.h"
#include "NginxServer.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQCacheFileModel.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records an item's address however its download ended, so an address absent from the list was
// neither finished nor reported as failed.
class Delegate : public ZQFileDownloaderDelegate {
public:
    void downloadItemDidFinished(const std::shared_ptr<ZQCacheFileModel>& item, const QString&) override {
        ended << item->url();
    }
    void downloadItemDidFailed(const std::shared_ptr<ZQCacheFileModel>& item,
                               const ZQCacheDownloadError&) override {
        ended << item->url();
    }
    QStringList ended;
};

TEST(FileDownloader, FetchesOnlyWebAddresses) {
    ZQTestEnvironment env;
    env.loginInClassroom();
    CacheTestServices cache{env.qos};
    ASSERT_TRUE(TestSupport::NginxServer::available());
    const QString www = cache.folder.filePath("www");
    QDir().mkpath(www);
    QFile served(www + "/a.css");
    ASSERT_TRUE(served.open(QIODevice::WriteOnly));
    served.write("body{}");
    // Closing flushes the bytes to the disk, where nginx reads them.
    served.close();
    TestSupport::NginxServer nginx;
    TestSupport::NginxServer::Options options;
    options.root = www;
    QString error;
    ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();

    // Declared before the downloader, which receives its address, so the delegate outlives it.
    Delegate delegate;
    ZQFileDownloader downloader(&delegate, cache.files);
    const QString web = nginx.url("/a.css").toString();
    // The file address names the very file that nginx serves, so its absence later cannot be put
    // down to a missing source.
    const QStringList refused{"file://" + www + "/a.css", "data:text/css,body{}", "qrc:/tandeo/a.css"};
    for (const QString& url : refused)
        downloader.downloadItem(
            std::make_shared<ZQCacheFileModel>(QJsonObject{{"url", url}}, LocalPath::Domains()));
    // The web address is handed in last. Refusals give no signal to wait for, so its end marks the
    // moment to check them.
    downloader.downloadItem(
        std::make_shared<ZQCacheFileModel>(QJsonObject{{"url", web}}, LocalPath::Domains()));
    ASSERT_TRUE(TestSupport::waitFor([&] { return delegate.ended.contains(web); }));
    EXPECT_EQ(delegate.ended, QStringList{web});
    // A download's folder is looked for under the MD5 of its address; none may exist for a refused
    // one.
    for (const QString& url : refused)
        EXPECT_FALSE(QFileInfo::exists(QDir(cache.files.downloadTemporaryPath()).filePath(MD5::md5(url))))
            << url.toStdString();
}

} // namespace
