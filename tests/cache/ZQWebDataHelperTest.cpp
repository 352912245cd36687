// The web-cache index on a database of its own, with a clock and timers the
// test moves: expiry, hits, stale rows, the purge 60 s after the start, and
// the writes a busy file queues.
#include "CacheTestSupport.h"
#include "ManualTimerSource.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQMConfigModel.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/ZQDatabase.h"
#include "network/database/ZQDatabaseQueue.h"
#include "network/database/ZQWebCacheInfoModel.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture, with its own files and rows. Declaration order matters below:
// cache takes references to env.qos and timers and a lambda that reads now, so these three must be
// built before it and destroyed after it.
class WebCacheIndex : public ::testing::Test {
protected:
    void SetUp() override { env.loginInClassroom(); }

    ZQWebDataHelper& index() { return cache.index; }
    QString data() const { return cache.index.dataDirectory(); }

    // Writes only the file, relative to the data directory. No row comes with it, so a test that
    // wants the file found has to add one through insertRow or updateDataWithMd5Key.
    QString place(const QString& relative, const QByteArray& content = "x") {
        const QString path = QDir(data()).filePath(relative);
        TestSupport::writeFile(path, content);
        return path;
    }
    // Goes straight to the table, so that a test can store a path or an expiry of its own
    // choosing, such as "../../outside.txt" or "soon". Waiting for the statements makes the row
    // visible to whatever the test does next.
    void insertRow(const QString& key, const QString& relative, const QString& expire) {
        auto row = std::make_shared<ZQWebCacheInfoModel>();
        row->urlPathMd5Key = key;
        row->filePath = relative;
        row->expireTime = expire;
        index().dataHelper()->asyncUpdateData(row);
        cache.waitForStatements();
    }
    // Waits for queued writes first, so the answer reflects every write asked for before the call.
    // The record is copied out of the callback's list, and an empty list leaves nullopt, which is
    // how the tests see that a row is gone.
    std::optional<ZQWebCacheInfoModel> row(const QString& key) {
        cache.waitForStatements();
        std::optional<ZQWebCacheInfoModel> found;
        index().dataHelper()->syncSearchDataWithTxt(
            key, [&](const ZQDatabaseRecordList& rows, const ZQDatabaseError&) {
                if (!rows.isEmpty())
                    found = static_cast<const ZQWebCacheInfoModel&>(*rows.first());
            });
        return found;
    }
    // Gives the fewest digits that read back as the same double, without an exponent. With the
    // starting clock, now / 1000.0 + 86400 becomes "1700086400.123", and the stored expiry must
    // match that text exactly.
    static QString text(double seconds) {
        return QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    }
    QStringList recordedKinds() const {
        QStringList kinds;
        // A null event still takes a place in the list, so a comparison with the expected kinds
        // fails instead of passing over it.
        for (const ZQQosEventPtr& event : env.qos.events())
            kinds << (event ? event->subEvent() : QStringLiteral("<none>"));
        return kinds;
    }

    ZQTestEnvironment env;
    ManualTimerSource timers;
    // Milliseconds since the epoch. The odd 123 gives the expiry a fraction, so a row cut to whole
    // seconds would fail the comparisons.
    qint64 now = 1700000000123;
    // The lambda reads now at each call, so a test moves the clock by changing the field. Timers
    // are moved separately: timers.advance leaves now as it is.
    CacheTestServices cache{env.qos, timers, [this] { return now; }};
};

TEST_F(WebCacheIndex, RowsExpireATimeOutAfterTheirLastWrite) {
    const struct {
        // resTimeout counts days: 3 gives 3 * 86400 = 259200 seconds, and a configuration without
        // it falls back to one day, 86400.
        const char* config;
        double timeout;
    } cases[] = {{"{}", 86400}, {R"({"resTimeout": 3})", 259200}};
    for (const auto& c : cases) {
        cache.store.setupConfigModel(
            *ZQBaseObject::initWithInfo<ZQMConfigModel>(QJsonDocument::fromJson(c.config).object()));
        index().zq_updateWebCacheInfoWithFilePath(data() + "/ppt/a.css", "ppt/a.css");
        const std::optional<ZQWebCacheInfoModel> written = row(MD5::md5("ppt/a.css"));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->filePath, "ppt/a.css");
        EXPECT_EQ(written->expireTime, text(now / 1000.0 + c.timeout)) << c.config;
        EXPECT_EQ(written->hitNumber, 0);
    }
}

TEST_F(WebCacheIndex, AHitMovesTheExpiryAndAMissingFileLosesItsRow) {
    const QString file = place("ppt/p/a.css");
    index().updateDataWithMd5Key(MD5::md5("ppt/p/a.css"), "ppt/p/a.css");
    cache.waitForStatements();
    // During a class the memory map answers.
    bool loaded = false;
    // The table is read into the memory map in the background and the callback tells when it is
    // there. Looking up before that would not exercise the map.
    index().readDataToDic([&] { loaded = true; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return loaded; }));

    // Five seconds later a hit must store 1700086405.123, which can be told from the
    // 1700086400.123 of the first write.
    now += 5000;
    EXPECT_EQ(index().zq_filePathWithUrl(QUrl("https://cdn.x/p/a.css")), std::nullopt)
        << "without a folder map the sub path is the bare path";
    // The map turns the same URL into "ppt/p/a.css", the sub path whose MD5 the row was stored
    // under.
    cache.store.setWebCacheDomains({{"ppt", {"cdn.x"}}});
    EXPECT_EQ(index().zq_filePathWithUrl(QUrl("https://cdn.x/p/a.css")), std::optional<QString>(file));
    EXPECT_EQ(row(MD5::md5("ppt/p/a.css"))->expireTime, text(now / 1000.0 + 86400));

    // Only the file goes, the row stays. The next lookup has to notice the difference itself and
    // delete the row.
    QFile::remove(file);
    EXPECT_EQ(index().zq_filePathWithLocalSubPath("ppt/p/a.css"), std::nullopt);
    EXPECT_FALSE(row(MD5::md5("ppt/p/a.css")));
    // The memory map keeps its entry, and finds nothing again.
    EXPECT_TRUE(index().dataDicM().contains(MD5::md5("ppt/p/a.css")));
    EXPECT_EQ(index().zq_filePathWithLocalSubPath("ppt/p/a.css"), std::nullopt);
}

TEST_F(WebCacheIndex, ARowLeadingOutsideTheCacheIsDeletedAndItsFileLeftAlone) {
    const QString outside = QDir(cache.folder.path()).filePath("outside.txt");
    QFile file(outside);
    // The file has to exist, otherwise the lookups below would find nothing merely because it is
    // missing and would prove nothing about the path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString key = MD5::md5("ppt/evil.css");
    // The expiry lies 100 s ahead, so age cannot be the reason the lookup finds nothing.
    insertRow(key, "../../outside.txt", text(now / 1000.0 + 100));
    EXPECT_EQ(index().zq_filePathWithLocalSubPath("ppt/evil.css"), std::nullopt);
    EXPECT_EQ(index().filePathForKey(MD5::md5("ppt/evil.css")), std::nullopt);
    EXPECT_FALSE(row(key));

    // Expired, the purge deletes only the row.
    insertRow(key, "../../outside.txt", text(now / 1000.0 - 100));
    // The spy has to be connected before the purge can run, or the signal could be missed.
    QSignalSpy purged(&index(), &ZQWebDataHelper::purged);
    index().ensureStarted();
    timers.advance(ZQWebDataHelper::PurgeDelayMs);
    // wait() sees only a signal that arrives after it begins. The count covers a purge that ended
    // before that.
    ASSERT_TRUE(purged.wait(10000) || purged.count() == 1);
    EXPECT_FALSE(row(key));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(WebCacheIndex, ThePurgeOneMinuteAfterTheStartDeletesWhatExpiredBeforeNow) {
    // The limit is strict: a row expiring exactly at 1700000000.123 stays, while one at
    // 1700000000.122 goes with its file. An expiry that is no number counts as expired.
    const double nowSeconds = now / 1000.0;
    const struct {
        const char* relative;
        QString expire;
        bool stays;
    } rows[] = {
        {"ppt/now.css", text(nowSeconds), true},
        {"ppt/later.css", text(nowSeconds + 1), true},
        {"ppt/older.css", text(nowSeconds - 0.001), false},
        {"ppt/garbage.css", QStringLiteral("soon"), false},
    };
    for (const auto& r : rows) {
        place(r.relative);
        insertRow(MD5::md5(r.relative), r.relative, r.expire);
    }
    QSignalSpy purged(&index(), &ZQWebDataHelper::purged);
    index().ensureStarted();
    // The second call must not arm a second purge, which the count of one further down checks.
    index().ensureStarted();
    // One millisecond short of the delay nothing may have been recorded. The next advance supplies
    // that millisecond and sets the purge off.
    timers.advance(ZQWebDataHelper::PurgeDelayMs - 1);
    EXPECT_TRUE(recordedKinds().isEmpty());
    timers.advance(1);
    ASSERT_TRUE(purged.wait(10000) || purged.count() == 1);
    EXPECT_EQ(purged.count(), 1);
    for (const auto& r : rows) {
        EXPECT_EQ(row(MD5::md5(r.relative)).has_value(), r.stays) << r.relative;
        EXPECT_EQ(QFile::exists(QDir(data()).filePath(r.relative)), r.stays) << r.relative;
    }
    EXPECT_EQ(recordedKinds(), QStringList{"CLEAR_CACHE"});
}

TEST_F(WebCacheIndex, ThePurgeRecordsItsEventWithAnEmptyTable) {
    QSignalSpy purged(&index(), &ZQWebDataHelper::purged);
    index().ensureStarted();
    timers.advance(ZQWebDataHelper::PurgeDelayMs);
    ASSERT_TRUE(purged.wait(10000) || purged.count() == 1);
    // The signal carries 0 as there was nothing to delete, yet the event is recorded all the same.
    EXPECT_EQ(purged.first().first().toInt(), 0);
    EXPECT_EQ(recordedKinds(), QStringList{"CLEAR_CACHE"});
}

TEST_F(WebCacheIndex, WritesOfOneKeyQueuedBehindEachOtherBecomeOne) {
    place("ppt/busy.css");
    index().updateDataWithMd5Key(MD5::md5("ppt/busy.css"), "ppt/busy.css");
    cache.waitForStatements();
    qint64 changesBefore = 0;
    // SQLite's total_changes() counts the rows inserted, updated or deleted on the connection
    // since it was opened, so the difference of two readings tells how many row changes really
    // reached the table. The query runs on the database queue, behind the writes already waiting
    // there.
    const auto totalChanges = [&] {
        qint64 changes = 0;
        cache.database.databaseQueue()->sync([&](ZQDatabase& db) {
            db.executeQuery("select total_changes() as n", {}, [&](const ZQResultSet& r) {
                changes = r.longLongIntForColumn("n");
                return false;
            });
        });
        return changes;
    };
    changesBefore = totalChanges();
    // The database is busy while the file is placed again and a hundred
    // requests hit it: they are answered from the queued write without
    // waiting for the database (which lets go by itself if they wait).
    QSemaphore hold;
    // The semaphore starts at zero, so this block occupies the queue until the release below, or
    // for 10 s at most. Everything written meanwhile piles up behind it.
    cache.database.databaseQueue()->async([&](ZQDatabase&) { hold.tryAcquire(1, 10000); });
    index().updateDataWithMd5Key(MD5::md5("ppt/busy.css"), "ppt/busy.css");
    QElapsedTimer waited;
    waited.start();
    // A hundred hits of 10 ms each move the clock by one second, and each asks for a new expiry.
    // Together with the update before the loop that makes 101 writes of one key.
    for (int hit = 0; hit < 100; ++hit) {
        now += 10;
        EXPECT_TRUE(index().zq_filePathWithLocalSubPath("ppt/busy.css"));
    }
    // Half of the 10 s the queue can be held: a lookup that waited for the database would overrun
    // it.
    EXPECT_LT(waited.elapsed(), 5000);
    // Must come before row(), which waits for the queued statements and would otherwise sit out
    // the rest of the hold.
    hold.release();
    const std::optional<ZQWebCacheInfoModel> written = row(MD5::md5("ppt/busy.css"));
    ASSERT_TRUE(written);
    // The last hit wins: 1700000001.123 + 86400 gives "1700086401.123".
    EXPECT_EQ(written->expireTime, text(now / 1000.0 + 86400));
    // One delete and one insert.
    EXPECT_EQ(totalChanges() - changesBefore, 2);
}

} // namespace
