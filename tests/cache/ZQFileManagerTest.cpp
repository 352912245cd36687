// The cache's folders and the placing of downloads: plain files moved in,
// archives made by Debian's zip unpacked as Debian's unzip does, hostile
// archives made with Python's zipfile refused without a byte written outside,
// and an archive placed whole or not at all.
#include "CacheTestSupport.h"
#include "ZQTestEnvironment.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(FileManager, TheLogFolderLiesInTheCaches) {
    EXPECT_TRUE(ZQFileManager::logsPath().endsWith("/zqmathlogs"));
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ASSERT_FALSE(caches.isEmpty());
    EXPECT_EQ(QFileInfo(ZQFileManager::logsPath()).absolutePath(), QDir(caches).absolutePath());
    EXPECT_EQ(QFileInfo(ZQFileManager::dataDirectory()).fileName(), "ZQWebCache");
}

bool run(const QString& program, const QStringList& arguments, const QString& folder,
         QString* output = nullptr, int timeoutMs = 30000) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Relative paths of the files under a folder.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class CacheFiles : public ::testing::Test {
protected:
    void SetUp() override { env.loginInClassroom(); }

    QString data() const { return cache.files.dataPath(); }
    // A download as the downloader leaves it.
    QString download(const QString& name, const QByteArray& content) {
        const QString path = QDir(cache.files.downloadTemporaryPath()).filePath("abc/" + name);
        TestSupport::writeFile(path, content);
        return path;
    }
    std::optional<bool> unzip(const QString& archive, const QString& relative) {
        std::optional<bool> placed;
        EXPECT_TRUE(cache.files.unzipFileAt(archive, relative, [&](bool done) { placed = done; }));
        EXPECT_TRUE(TestSupport::waitFor([&] { return placed.has_value(); }));
        cache.waitForStatements();
        return placed;
    }
    QList<QPair<QString, QJsonObject>> records() const {
        QList<QPair<QString, QJsonObject>> kinds;
        for (const ZQQosEventPtr& event : env.qos.events())
            kinds << qMakePair(event->subEvent(), event->params);
        return kinds;
    }

    ZQTestEnvironment env;
    CacheTestServices cache{env.qos};
};

TEST_F(CacheFiles, MovesADownloadInOnlyWhenItsPlaceIsFreeAndInsideTheCache) {
    const QString first = download("a.css", "first");
    EXPECT_TRUE(cache.files.moveFileAt(first, "ppt/p/a.css"));
    EXPECT_EQ(read(data() + "/ppt/p/a.css"), "first");
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(cache.files.filePathWithLocalSubPath("ppt/p/a.css"),
              std::optional<QString>(data() + "/ppt/p/a.css"));

    // A second download of the same file keeps the older one.
    const QString second = download("a.css", "second");
    EXPECT_TRUE(cache.files.moveFileAt(second, "ppt/p/a.css"));
    EXPECT_EQ(read(data() + "/ppt/p/a.css"), "first");
    EXPECT_FALSE(QFile::exists(second));

    // A path that climbs out of the cache places nothing.
    const QString escaping = download("passwd", "evil");
    EXPECT_FALSE(cache.files.moveFileAt(escaping, "/../../escaped"));
    EXPECT_FALSE(QFile::exists(escaping));
    EXPECT_FALSE(QFile::exists(QDir(cache.folder.path()).filePath("escaped")));
}

TEST_F(CacheFiles, UnpacksADebianZipAsUnzipDoesAndIndexesEveryEntryByItsPath) {
    const QString source = cache.folder.filePath("source");
    TestSupport::writeFile(source + "/pptStatic/unit1/a.css", "body{}");
    TestSupport::writeFile(source + "/pptStatic/unit1/img/b.png", QByteArray(5000, '\x89'));
    TestSupport::writeFile(source + "/top.txt", "top");
    QString output;
    ASSERT_TRUE(run("zip", {"-r", "-q", "course.zip", "pptStatic", "top.txt"}, source, &output))
        << output.toStdString();
    const QString archive = download("course.zip", read(source + "/course.zip"));
    ASSERT_TRUE(run("unzip", {"-q", "-d", "reference", "course.zip"}, source, &output))
        << output.toStdString();

    EXPECT_EQ(unzip(archive, "pptStatic/course.zip"), std::optional<bool>(true));
    const QStringList expected = filesUnder(source + "/reference");
    ASSERT_EQ(expected, (QStringList{"pptStatic/unit1/a.css", "pptStatic/unit1/img/b.png", "top.txt"}));
    for (const QString& relative : expected) {
        EXPECT_EQ(read(data() + "/" + relative), read(source + "/reference/" + relative))
            << relative.toStdString();
        EXPECT_EQ(cache.files.filePathWithLocalSubPath(relative),
                  std::optional<QString>(data() + "/" + relative));
    }
    // The archive itself stays in the cache, at its own place, and indexed.
    QStringList placed = QStringList(expected) << "pptStatic/course.zip";
    placed.sort();
    EXPECT_EQ(filesUnder(data()), placed);
    EXPECT_EQ(cache.files.filePathWithLocalSubPath("pptStatic/course.zip"),
              std::optional<QString>(data() + "/pptStatic/course.zip"));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(CacheFiles, RefusesHostileAndBrokenArchivesWithoutWritingAnything) {
    // Python's zipfile writes each archive; "good.txt" comes first in each.
    const char* script = R"(
import sys, zipfile, os
folder = sys.argv[1]
def archive(name, entries):
    with zipfile.ZipFile(os.path.join(folder, name), 'w') as z:
        z.writestr('good.txt', 'good')
        for info, data in entries:
            z.writestr(info, data)
archive('dotdot.zip', [(zipfile.ZipInfo('../../escaped.txt'), 'evil')])
archive('deep.zip', [(zipfile.ZipInfo('ppt/../../../escaped.txt'), 'evil')])
archive('absolute.zip', [(zipfile.ZipInfo('/tmp/tandeo-escaped.txt'), 'evil')])
link = zipfile.ZipInfo('link')
link.create_system = 3
link.external_attr = 0o120777 << 16
archive('symlink.zip', [(link, '/etc/passwd')])
archive('crc.zip', [(zipfile.ZipInfo('bad.txt'), 'A' * 100)])
data = bytearray(open(os.path.join(folder, 'crc.zip'), 'rb').read())
at = data.find(b'A' * 100)
data[at] = ord('B')
open(os.path.join(folder, 'crc.zip'), 'wb').write(bytes(data))
with zipfile.ZipFile(os.path.join(folder, 'zeros.zip'), 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr('good.txt', 'good')
    zeros = bytes(64 << 20)
    with z.open('zeros.bin', 'w', force_zip64=True) as entry:
        for _ in range(32):
            entry.write(zeros)
with zipfile.ZipFile(os.path.join(folder, 'many.zip'), 'w') as z:
    z.writestr('good.txt', 'good')
    for i in range(100000):
        z.writestr('many/%d' % i, b'')
whole = open(os.path.join(folder, 'dotdot.zip'), 'rb').read()
open(os.path.join(folder, 'truncated.zip'), 'wb').write(whole[:len(whole) // 2])
open(os.path.join(folder, 'garbage.zip'), 'wb').write(b'PK\x03\x04 not really a zip')
)";
    const QString made = cache.folder.filePath("made");
    QDir().mkpath(made);
    QString output;
    // The 2 GiB of zeros take a few seconds to deflate.
    ASSERT_TRUE(run("python3", {"-c", script, made}, made, &output, 120000)) << output.toStdString();
    const QStringList outsideBefore = filesUnder(cache.folder.path());
    // "zeros.zip" inflates to 2 GiB, "many.zip" holds 100,000 empty files.
    for (const char* name : {"dotdot.zip", "deep.zip", "absolute.zip", "symlink.zip", "crc.zip",
                             "truncated.zip", "garbage.zip", "zeros.zip", "many.zip"}) {
        env.qos.clear();
        const QString archive = download(name, read(made + "/" + name));
        EXPECT_EQ(unzip(archive, QStringLiteral("ppt/%1").arg(name)), std::optional<bool>(false)) << name;
        EXPECT_EQ(filesUnder(data()), QStringList()) << name;
        EXPECT_FALSE(cache.files.filePathWithLocalSubPath("good.txt")) << name;
        EXPECT_TRUE(QFile::exists(archive)) << name;
        const auto recorded = records();
        ASSERT_EQ(recorded.size(), 1) << name;
        EXPECT_EQ(recorded.first().first, "UNZIP_ERROR");
        EXPECT_EQ(recorded.first().second.value("extra").toString(), QStringLiteral("ppt/%1").arg(name));
        QFile::remove(archive);
    }
    EXPECT_EQ(filesUnder(cache.folder.path()), outsideBefore);
    EXPECT_FALSE(QFile::exists("/tmp/tandeo-escaped.txt"));
}

TEST_F(CacheFiles, PlacesAnArchiveWholeOrNotAtAll) {
    const QString made = cache.folder.filePath("made");
    TestSupport::writeFile(made + "/a.txt", "new a");
    TestSupport::writeFile(made + "/b/c.txt", "c");
    QString output;
    ASSERT_TRUE(run("zip", {"-r", "-q", "ab.zip", "a.txt", "b"}, made, &output)) << output.toStdString();
    // "a.txt" would replace a cached file; "b/c.txt" finds a file where its folder goes.
    EXPECT_TRUE(cache.files.moveFileAt(download("a.txt", "old a"), "a.txt"));
    EXPECT_TRUE(cache.files.moveFileAt(download("b", "a file named b"), "b"));
    cache.waitForStatements();
    env.qos.clear();
    const QString archive = download("ab.zip", read(made + "/ab.zip"));
    EXPECT_EQ(unzip(archive, "ppt/ab.zip"), std::optional<bool>(false));
    EXPECT_EQ(filesUnder(data()), (QStringList{"a.txt", "b"}));
    EXPECT_EQ(read(data() + "/a.txt"), "old a");
    EXPECT_EQ(read(data() + "/b"), "a file named b");
    EXPECT_FALSE(cache.files.filePathWithLocalSubPath("b/c.txt"));
    EXPECT_TRUE(QFile::exists(archive));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().first, "UNZIP_ERROR");
}

TEST_F(CacheFiles, ClearingRemovesOnlyTheCachesOwnFolders) {
    const QString neighbour = QDir(cache.index.cachesDirectory()).filePath("TandeoCrash/report.txt");
    TestSupport::writeFile(neighbour, "crash");
    EXPECT_TRUE(cache.files.moveFileAt(download("a.css", "a"), "ppt/a.css"));
    download("b.css", "in flight");
    cache.waitForStatements();
    cache.files.clearWebCache();
    cache.waitForStatements();
    EXPECT_FALSE(QFileInfo::exists(data()));
    EXPECT_FALSE(QFileInfo::exists(cache.files.downloadTemporaryPath()));
    EXPECT_EQ(read(neighbour), "crash");
    EXPECT_FALSE(cache.files.filePathWithLocalSubPath("ppt/a.css"));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().first, "CLEAR_SUCCESS");
}

} // namespace
