// The courseware audio cache against Debian's nginx, its index read back by
// Python's plistlib and written by it for the start-up clean-up.
#include "cache/ZQAudioFileCache.h"
#include "CacheTestSupport.h"
#include "NginxServer.h"
#include "ZQTestEnvironment.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Runs a Python script with the arguments; its standard output.
QByteArray python(const char* script, const QStringList& arguments) {
    QProcess process;
    process.start("python3", QStringList{"-c", QString::fromLatin1(script)} + arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

class AudioCache : public ::testing::Test {
protected:
    void SetUp() override {
        env.loginInClassroom();
        places = {cache.folder.filePath("Documents/audioFile.plist"),
                  cache.folder.filePath("Caches/ZQAudioCache")};
    }

    void startNginx() {
        ASSERT_TRUE(TestSupport::NginxServer::available());
        const QString root = cache.folder.filePath("www");
        TestSupport::writeFile(root + "/lesson1/audio.mp3", "first lesson");
        TestSupport::writeFile(root + "/lesson2/audio.mp3", "second lesson");
        TestSupport::writeFile(root + "/named/clip", "named");
        TestSupport::writeFile(root + "/odd/clip", "odd");
        TestSupport::writeFile(root + "/slow/long.mp3", QByteArray(2 * 1024 * 1024, 'a'));
        QString error;
        TestSupport::NginxServer::Options options;
        options.root = root;
        options.serverDirectives =
            "location /slow/ { limit_rate 16k; }\n"
            "location /named/ { add_header Content-Disposition 'attachment; filename=\"../../Lesson.MP3\"'; "
            "}\n"
            "location /odd/ { add_header Content-Disposition 'attachment; filename=\"clip.mp3;rm\"'; }\n";
        ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();
    }
    QString url(const QString& path) const { return nginx.url(path).toString(); }
    std::unique_ptr<ZQAudioFileCache> make(qint64 nowSeconds = 1700000000) {
        now = nowSeconds;
        return std::make_unique<ZQAudioFileCache>(cache.files, env.qos, places,
                                                  [this] { return now * 1000; });
    }
    // Waits for the downloads to end; whether each joined the index.
    QList<bool> downloads(ZQAudioFileCache& audio, const QStringList& urls) {
        QSignalSpy ended(&audio, &ZQAudioFileCache::downloadEnded);
        audio.downLoadArray(urls);
        EXPECT_TRUE(TestSupport::waitFor([&] { return ended.count() >= urls.size(); }));
        QList<bool> recorded;
        for (const auto& signal : ended)
            recorded << signal.at(1).toBool();
        return recorded;
    }
    QStringList failures() const {
        QStringList urls;
        for (const auto& entry : env.qos.entries()) {
            if (entry.kind == RecordingQosSink::Entry::Classroom && entry.subEvent == "PPT_AUDIO_CACHE_FAIL")
                urls << entry.params.value("extra").toObject().value("url").toString();
        }
        return urls;
    }

    ZQTestEnvironment env;
    CacheTestServices cache{env.qos};
    ZQAudioFileCache::Places places;
    qint64 now = 0;
    TestSupport::NginxServer nginx;
};

TEST_F(AudioCache, KeepsEachLessonsFileApartAndWritesAnIndexPlistlibReads) {
    startNginx();
    auto audio = make();
    const QStringList urls{url("/lesson1/audio.mp3"), url("/lesson2/audio.mp3"), url("/named/clip"),
                           url("/odd/clip")};
    EXPECT_EQ(downloads(*audio, urls), (QList<bool>{true, true, true, true}));
    const QString key1 = MD5::md5("/lesson1/audio.mp3");
    const QString key2 = MD5::md5("/lesson2/audio.mp3");
    const QStringList expectedFiles{key1 + ".mp3", key2 + ".mp3", MD5::md5("/named/clip") + ".MP3",
                                    MD5::md5("/odd/clip")};
    QStringList files = QDir(places.cachesPath).entryList(QDir::Files);
    files.sort();
    QStringList sorted = expectedFiles;
    sorted.sort();
    EXPECT_EQ(files, sorted);

    const QJsonObject index = QJsonDocument::fromJson(python(R"(
import sys, plistlib, json
with open(sys.argv[1], 'rb') as f:
    root = plistlib.load(f)
print(json.dumps({key: {name: [type(value).__name__, value] for name, value in entry.items()}
                  for key, entry in root.items()}))
)",
                                                             {places.plistPath}))
                                  .object();
    ASSERT_EQ(index.keys().size(), 4);
    const QJsonObject entry = index.value(key2).toObject();
    EXPECT_EQ(entry.keys(), (QStringList{"createTime", "fileInfo", "fileName", "filePath", "url"}));
    EXPECT_EQ(entry.value("url").toArray(), (QJsonArray{"str", url("/lesson2/audio.mp3")}));
    EXPECT_EQ(entry.value("fileName").toArray(), (QJsonArray{"str", key2}));
    EXPECT_EQ(entry.value("filePath").toArray(),
              (QJsonArray{"str", places.cachesPath + "/" + key2 + ".mp3"}));
    EXPECT_EQ(entry.value("fileInfo").toArray(), (QJsonArray{"dict", QJsonObject()}));
    EXPECT_EQ(entry.value("createTime").toArray(), (QJsonArray{"int", 1700000000}));

    // Found again by any URL of the same path, and downloaded no more.
    EXPECT_EQ(audio->filePathSearchByAudioUrl("https://elsewhere.test/lesson1/audio.mp3?v=2#t"),
              std::optional<QString>(places.cachesPath + "/" + key1 + ".mp3"));
    audio->downLoadAudioUrl(url("/lesson1/audio.mp3"));
    EXPECT_EQ(audio->runningDownloads(), 0);
}

TEST_F(AudioCache, TheStartUpCleanUpRemovesExpiredAndMissingEntriesAndOnlyItsOwnFiles) {
    const qint64 start = 1700000000;
    const QString folder = places.cachesPath;
    const QString outside = cache.folder.filePath("elsewhere/keep.mp3");
    TestSupport::writeFile(outside, "not ours");
    const struct {
        const char* key;
        QString file;
        QJsonValue createTime; // undefined: no such key
        bool stays;
        bool fileStays;
    } entries[] = {
        {"aged", folder + "/aged.mp3", start - 604800, false, false},
        {"young", folder + "/young.mp3", start - 604799, true, true},
        {"future", folder + "/future.mp3", start + 1, false, false},
        {"timeless", folder + "/timeless.mp3", QJsonValue(QJsonValue::Undefined), false, false},
        {"gone", folder + "/gone.mp3", start, false, false},
        {"stranger", outside, start - 604800, false, true},
    };
    QJsonObject plist;
    for (const auto& e : entries) {
        if (QString::fromLatin1(e.key) != "gone")
            TestSupport::writeFile(e.file, e.key);
        const QString key = MD5::md5(QStringLiteral("/%1.mp3").arg(e.key));
        QJsonObject entry{{"url", QStringLiteral("https://cdn.test/%1.mp3").arg(e.key)},
                          {"fileName", key},
                          {"filePath", e.file},
                          {"fileInfo", QJsonObject()}};
        if (!e.createTime.isUndefined())
            entry.insert("createTime", e.createTime);
        plist.insert(key, entry);
    }
    plist.insert("notAnEntry", "text");
    QDir().mkpath(QFileInfo(places.plistPath).absolutePath());
    python(R"(
import sys, plistlib, json
with open(sys.argv[2], 'wb') as f:
    plistlib.dump(json.loads(sys.argv[1]), f)
)",
           {QString::fromUtf8(QJsonDocument(plist).toJson(QJsonDocument::Compact)), places.plistPath});

    auto audio = make(start);
    EXPECT_EQ(audio->plistDic().keys(), QStringList{MD5::md5("/young.mp3")});
    for (const auto& e : entries)
        EXPECT_EQ(QFile::exists(e.file), e.fileStays) << e.key;
    EXPECT_EQ(audio->filePathSearchByAudioUrl("https://cdn.test/young.mp3"),
              std::optional<QString>(folder + "/young.mp3"));
    EXPECT_FALSE(audio->filePathSearchByAudioUrl("https://cdn.test/aged.mp3"));
}

TEST_F(AudioCache, AnUnreadableIndexStartsEmpty) {
    TestSupport::writeFile(places.plistPath, "<plist><dict><key>broken");
    auto audio = make();
    EXPECT_TRUE(audio->plistDic().isEmpty());
    EXPECT_TRUE(QFileInfo(places.cachesPath).isDir());
}

TEST_F(AudioCache, TheWebCachesFileComesFirst) {
    const QString cached = cache.files.dataPath() + "/lesson1/audio.mp3";
    TestSupport::writeFile(cached, "from the web cache");
    cache.index.updateDataWithMd5Key(MD5::md5("/lesson1/audio.mp3"), "/lesson1/audio.mp3");
    cache.waitForStatements();
    auto audio = make();
    EXPECT_EQ(audio->filePathSearchByAudioUrl("https://cdn.test/lesson1/audio.mp3"),
              std::optional<QString>(cached));
}

TEST_F(AudioCache, FailedAndCancelledDownloadsAreRecordedAndKeepNothing) {
    startNginx();
    auto audio = make();
    // Texts that are no URL, and addresses of local files, data or resources,
    // change nothing.
    audio->downLoadArray({"", "not a url", "::", "file://" + cache.folder.filePath("www/lesson1/audio.mp3"),
                          "data:audio/mpeg;base64,AAAA", "qrc:/tandeo/audio.mp3"});
    EXPECT_EQ(audio->runningDownloads(), 0);
    EXPECT_FALSE(audio->filePathSearchByAudioUrl("not a url"));

    EXPECT_EQ(downloads(*audio, {url("/missing/audio.mp3")}), QList<bool>{false});
    EXPECT_EQ(failures(), QStringList{url("/missing/audio.mp3")});

    audio->downLoadAudioUrl(url("/slow/long.mp3"));
    EXPECT_EQ(audio->runningDownloads(), 1);
    QSignalSpy ended(audio.get(), &ZQAudioFileCache::downloadEnded);
    audio->clearAllDownLoad();
    ASSERT_TRUE(TestSupport::waitFor([&] { return ended.count() == 1; }));
    EXPECT_EQ(audio->runningDownloads(), 0);
    EXPECT_EQ(failures(), (QStringList{url("/missing/audio.mp3"), url("/slow/long.mp3")}));
    EXPECT_TRUE(audio->plistDic().isEmpty());
    EXPECT_EQ(QDir(places.cachesPath).entryList(QDir::Files), QStringList());
}

} // namespace
