/*
 * Checks how stage and big-mode flags are kept as JSON text in QSettings, one entry per strategy,
 * and how records expire. The fixture supplies an ini file in a temporary folder and a settable
 * time that the strategies read through a clock. Records written with updateRecordByKey are
 * checked both as stored JSON and through the context's answers. A new context over the same
 * defaults loads what is stored there, so the time and the stored text have to be set before it is
 * built.
 */
#include "classroom/records/ZQRecorderContext.h"
#include "classroom/records/ZQBigModeStrategy.h"
#include "classroom/records/ZQStageStrategy.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A fixed offset keeps the expected "+0800" texts independent of the time zone of the machine
// running the tests.
const QTimeZone EightHoursAhead(8 * 3600);

QDateTime at(int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), EightHoursAhead);
}

class RecorderContextTest : public ::testing::Test {
protected:
    // Stops a test before its body if there is no temporary folder, since the settings file lives
    // in it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Reads now at each call, so a test moves the time for strategies that already exist by
    // assigning the member.
    ZQRecordClock clock() {
        return [this] { return now; };
    }
    QString stored(const char* key) {
        defaults.sync();
        return defaults.value(QLatin1String(key)).toString();
    }
    // A missing entry or text that is not a JSON object gives an empty object, so callers check
    // the keys before relying on a record.
    QJsonObject storedJson(const char* key) { return QJsonDocument::fromJson(stored(key).toUtf8()).object(); }

    // Must stay before defaults, which takes its path from it. In the reverse order of destruction
    // the settings are closed before the folder is removed.
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    QDateTime now = at(5, 14, 7, 9);
};

} // namespace

// The stored form of a stage record: its key, the classroom as text, the expiry
// one day on in local time with its offset, the flag as a number.
TEST_F(RecorderContextTest, StageRecordIsStoredInItsAgreedForm) {
    ZQRecorderContext context(defaults, std::make_shared<ZQStageStrategy>(clock()));
    context.updateRecordByKey(QStringLiteral("4711"), {{"roomID", "4711"}, {"isOnStage", true}});

    const QJsonObject all = storedJson(ZQUserDefaultsKeys::RoomStrategy);
    ASSERT_EQ(all.keys(), QStringList{QStringLiteral("4711")});
    const QJsonObject record = all.value(QStringLiteral("4711")).toObject();
    EXPECT_EQ(record.value(QStringLiteral("roomID")), QJsonValue(QStringLiteral("4711")));
    EXPECT_EQ(record.value(QStringLiteral("expireDate")),
              QJsonValue(QStringLiteral("2024-03-06T14:07:09+0800")));
    // The flag went in as a bool but is stored as the number 1. A JSON true would not compare
    // equal to it.
    EXPECT_EQ(record.value(QStringLiteral("isOnStage")), QJsonValue(1));
    EXPECT_EQ(record.size(), 3);
    EXPECT_TRUE(context.resultOfBooleanByKey(QStringLiteral("4711")));

    // Another context over the same defaults reads it back, until it expires.
    now = at(6, 14, 7, 9);
    EXPECT_TRUE(ZQRecorderContext(defaults, std::make_shared<ZQStageStrategy>(clock()))
                    .resultOfBooleanByKey(QStringLiteral("4711")));
    now = at(6, 14, 7, 10);
    EXPECT_FALSE(ZQRecorderContext(defaults, std::make_shared<ZQStageStrategy>(clock()))
                     .resultOfBooleanByKey(QStringLiteral("4711")));
}

// Updates keep the first expiry while the record lives; an expired record's
// update starts a new day, so the new choice holds.
TEST_F(RecorderContextTest, UpdatesAndExpiry) {
    const QString key = QStringLiteral("4711_12345");
    // The expiry is one day after the first write, and an update at that very second still keeps
    // it. One second later the update starts a new record, so 10:00:01 on the 6th gives 10:00:01
    // on the 7th.
    const struct {
        const char* name;
        QDateTime written;
        QDateTime updated;
        QString expectedExpiry;
        bool validAfterUpdate;
    } cases[] = {
        {"same day keeps the first expiry", at(5, 10, 0), at(5, 10, 30), "2024-03-06T10:00:00+0800", true},
        {"at the expiry it still lives", at(5, 10, 0), at(6, 10, 0), "2024-03-06T10:00:00+0800", true},
        {"after the expiry a new day starts", at(5, 10, 0), at(6, 10, 0, 1), "2024-03-07T10:00:01+0800",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.clear();
        now = c.written;
        // One context serves both updates, so no new one is built and loaded between them after
        // the time has moved on.
        ZQRecorderContext context(defaults, std::make_shared<ZQBigModeStrategy>(clock()));
        context.updateRecordByKey(key, {{"roomID", "4711"}, {"isBigMode", true}});
        now = c.updated;
        context.updateRecordByKey(key, {{"roomID", "4711"}, {"isBigMode", false}});
        EXPECT_EQ(storedJson(ZQUserDefaultsKeys::BigModeStrategy).value(key).toObject().value("expireDate"),
                  QJsonValue(c.expectedExpiry));
        EXPECT_EQ(context.isRecordValidByKey(key), c.validAfterUpdate);
        // The stored false must be told apart from an absent record, which would give an empty
        // optional.
        EXPECT_EQ(context.resultByKey(key), std::optional<bool>(false));
    }
}

// Loading drops what has expired and writes the list back only then; records
// of the wrong shape count as absent and go with the expired ones.
TEST_F(RecorderContextTest, LoadingDropsExpiredAndMisshapenRecords) {
    const QString valid = R"("ok":{"roomID":"1","expireDate":"2024-03-05T20:00:00+0800","isOnStage":1})";
    // 06:07:10Z is 14:07:10 at +0800, one second after now, so this record has not expired. It is
    // dropped for the form of its date, not for its time.
    const QString validFalse = R"("no":{"roomID":2,"expireDate":"2024-03-05T06:07:10Z","isOnStage":0})";
    // Offsets are taken into account: 06:07:08+0000 is 14:07:08 here and one second too old, while
    // 07:07:09+0100 is exactly now and still valid. An entry that is no object, or text that is no
    // JSON object, counts as absent but does not cause a rewrite.
    const struct {
        const char* name;
        QString stored;
        QStringList validKeys;
        bool rewritten;
    } cases[] = {
        {"all valid: nothing written", "{" + valid + "}", {"ok"}, false},
        {"all expired: emptied",
         R"({"a":{"roomID":"1","expireDate":"2024-03-05T14:07:08+0800","isOnStage":1},)"
         R"("b":{"roomID":"2","expireDate":"2024-03-05T06:07:08+0000","isOnStage":1}})",
         {},
         true},
        {"expiry at this second still valid",
         R"({"a":{"roomID":"1","expireDate":"2024-03-05T07:07:09+0100","isOnStage":1}})",
         {"a"},
         false},
        {"date in another form", "{" + valid + "," + validFalse + "}", {"ok"}, true},
        {"date without offset",
         "{" + valid + R"(,"x":{"roomID":"1","expireDate":"2024-03-06 14:07:09","isOnStage":1}})",
         {"ok"},
         true},
        {"date as a number",
         "{" + valid + R"(,"x":{"roomID":"1","expireDate":1709791629,"isOnStage":1}})",
         {"ok"},
         true},
        {"flag as text",
         "{" + valid + R"(,"x":{"roomID":"1","expireDate":"2024-03-06T14:07:09+0800","isOnStage":"1"}})",
         {"ok"},
         true},
        {"room as an object",
         "{" + valid + R"(,"x":{"roomID":{},"expireDate":"2024-03-06T14:07:09+0800","isOnStage":1}})",
         {"ok"},
         true},
        {"record not an object", "{" + valid + R"(,"x":[1]})", {"ok"}, false},
        {"not JSON", "{\"ok\":", {}, false},
        {"JSON but no object", "[1,2]", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.clear();
        defaults.setValue(QLatin1String(ZQUserDefaultsKeys::RoomStrategy), c.stored);
        ZQRecorderContext context(defaults, std::make_shared<ZQStageStrategy>(clock()));
        // Every key is asked in every case, so a record that should be gone is checked as well as
        // those that stay.
        for (const QString key : {"ok", "no", "a", "b", "x"}) {
            EXPECT_EQ(context.isRecordValidByKey(key), c.validKeys.contains(key)) << key.toStdString();
            EXPECT_EQ(context.resultOfBooleanByKey(key), c.validKeys.contains(key) && key != "no");
        }
        const QString after = stored(ZQUserDefaultsKeys::RoomStrategy);
        // QJsonObject keeps its keys sorted, while the texts above put roomID first. Writing even
        // unchanged records back through it would therefore alter the text and be noticed.
        EXPECT_EQ(after != c.stored, c.rewritten) << after.toStdString();
        if (c.rewritten) {
            EXPECT_EQ(QJsonDocument::fromJson(after.toUtf8()).object().keys(), c.validKeys);
        }
    }
}

// Without a record: false and nothing; removal, clean and another strategy.
TEST_F(RecorderContextTest, AbsentRecordsRemovalAndClean) {
    ZQRecorderContext context(defaults, std::make_shared<ZQStageStrategy>(clock()));
    EXPECT_FALSE(context.resultOfBooleanByKey(QStringLiteral("1")));
    EXPECT_EQ(context.resultByKey(QStringLiteral("1")), std::nullopt);

    context.updateRecordByKey(QStringLiteral("1"), {{"roomID", "1"}, {"isOnStage", true}});
    context.updateRecordByKey(QStringLiteral("2"), {{"roomID", "2"}, {"isOnStage", true}});
    context.removeRecordByKey(QStringLiteral("1"));
    // Read from the settings, not from the context, which shows that the removal reaches the
    // stored text and leaves the other record alone.
    EXPECT_EQ(storedJson(ZQUserDefaultsKeys::RoomStrategy).keys(), QStringList{QStringLiteral("2")});

    // The big-mode records live under their own key.
    auto bigMode = std::make_shared<ZQBigModeStrategy>(clock());
    context.replace(bigMode);
    context.updateRecordByKey(QStringLiteral("2_7"), {{"roomID", "2"}, {"isBigMode", true}});
    // Key "2" still exists among the stage records, but the context now asks the big-mode
    // strategy, which knows only "2_7".
    EXPECT_FALSE(context.resultOfBooleanByKey(QStringLiteral("2")));
    EXPECT_EQ(storedJson(ZQUserDefaultsKeys::RoomStrategy).keys(), QStringList{QStringLiteral("2")});

    // Acts on the current strategy: its settings entry is removed and its list in memory emptied.
    // The new context below confirms that nothing can be loaded again.
    context.clean();
    EXPECT_FALSE(defaults.contains(QLatin1String(ZQUserDefaultsKeys::BigModeStrategy)));
    EXPECT_TRUE(bigMode->info().empty());
    EXPECT_FALSE(ZQRecorderContext(defaults, std::make_shared<ZQBigModeStrategy>(clock()))
                     .isRecordValidByKey(QStringLiteral("2_7")));
}
