/*
 * Checks that web cache records survive being stored and read back, that an update replaces the
 * record with the same key, and that an unreadable row does not spoil a read. Two rows are added
 * and one updated through the helper, then a broken row is written directly through the queue.
 */
#include "network/database/ZQWebCacheInfoModel.h"
#include "DatabaseTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::waitFor;

TEST(WebCacheTable, RowsRoundTripAndUpdateReplacesByKey) {
    DatabaseFixture fixture;
    DatabaseManager& manager = fixture.open();
    auto helper = manager.getDBHelperForWebCache();

    auto row = [](const QString& key, const QString& path) {
        auto model = std::make_shared<ZQWebCacheInfoModel>();
        model->urlPathMd5Key = key;
        // The fraction would show a loss of precision if the text were rounded on its way through
        // the table.
        model->expireTime = QStringLiteral("1765000000.25");
        model->filePath = path;
        return model;
    };
    // The inserts need no completions, since the update queued behind them reports when all three
    // are through.
    helper->asyncAddData(row("k1", "course/a.png"));
    helper->asyncAddData(row("k2", "course/b.png"));
    WriteResult updated;
    helper->asyncUpdateData(row("k1", "course/a2.png"), into(updated));
    ASSERT_TRUE(waitFor([&] { return updated.done; }));
    EXPECT_TRUE(updated.success);

    // A damaged row is left out; the others are delivered.
    manager.databaseQueue()->sync([](ZQDatabase& db) {
        // Written past the model, because a record stored through the helper would have readable
        // data.
        db.executeUpdate("insert into WebCacheForMathTB (urlPathMd5Key, expireTime, data) values (?,?,?)",
                         {"k3", 1, QByteArray("\x01\x02 not a row")});
    });

    ReadResult found;
    helper->syncSearchDataWithTxt("k1", into(found));
    ASSERT_EQ(found.rows.size(), 1);
    auto model = std::static_pointer_cast<const ZQWebCacheInfoModel>(found.rows[0]);
    EXPECT_EQ(model->filePath, "course/a2.png");
    EXPECT_EQ(model->expireTime, "1765000000.25");

    const ZQDatabaseRecordList rows = readAll(helper);
    QStringList keys;
    for (const auto& r : rows)
        keys << static_cast<const ZQWebCacheInfoModel&>(*r).urlPathMd5Key;
    // "k3" is missing, and "k1" comes after "k2" because the update stored it as a new row at the
    // end instead of editing it in place.
    EXPECT_EQ(keys, (QStringList{"k2", "k1"}));
}
