#include "classroom/records/ZQMSSStateRecord.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class MuteRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    ZQMSSStateRecord record() {
        return ZQMSSStateRecord(
            defaults, [this] { return ownUser; }, [this] { return now; });
    }
    QVariantMap classes() {
        defaults.sync();
        return defaults.value(QStringLiteral("ZQMSSRecordKey%1").arg(ownUser)).toMap();
    }

    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    quint64 ownUser = 501;
    const QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone(8 * 3600));
    QDateTime now = start;
};

} // namespace

// The stored form: the class record with its two-day expiry as "%lf" text,
// the students by id; a later mute of the same class keeps that expiry.
TEST_F(MuteRecordTest, RecordsInTheirStoredForm) {
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
    now = start.addSecs(3600);
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 8, false);
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, false);

    const QVariantMap stored = classes();
    ASSERT_EQ(stored.keys(), QStringList{QStringLiteral("4711")});
    const QVariantMap klass = stored.value(QStringLiteral("4711")).toMap();
    EXPECT_EQ(klass.value("classRoomId").toString(), QStringLiteral("4711"));
    EXPECT_EQ(klass.value("expirationTime").toString(), QStringLiteral("1709791629.250000"));
    const QVariantMap students = klass.value("students").toMap();
    EXPECT_EQ(students.keys(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(students.value("7").toMap().value("userId").toULongLong(), 7u);
    EXPECT_EQ(students.value("7").toMap().value("isMute").toInt(), 0);
    EXPECT_EQ(students.value("8").toMap().value("isMute").toInt(), 0);
}

// Reading at 47 hours answers the flag; at 49 the class record goes and the
// answer is no. Other classes' expired records stay.
TEST_F(MuteRecordTest, ExpiryAfterTwoDays) {
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
    record().zq_recordSSStatusWith(QStringLiteral("4712"), 7, true);
    now = start.addSecs(47 * 3600);
    EXPECT_TRUE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
    EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 8));
    EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("999"), 7));
    now = start.addSecs(49 * 3600);
    EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
    EXPECT_EQ(classes().keys(), QStringList{QStringLiteral("4712")});
    // A new mute after the expiry starts a new class record.
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
    EXPECT_TRUE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
}

// A mute recorded into a class record that has expired, but was not read
// since, starts a new record with a new expiry instead of being lost.
TEST_F(MuteRecordTest, AMuteAfterTheExpiryStartsAFreshRecord) {
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 8, true);
    now = start.addSecs(49 * 3600);
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 9, true);
    EXPECT_TRUE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 9));
    EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7)) << "the old mutes are gone";
    const QVariantMap klass = classes().value(QStringLiteral("4711")).toMap();
    EXPECT_EQ(klass.value("expirationTime").toString(), QStringLiteral("1709968029.250000"))
        << "49 + 48 hours";
    EXPECT_EQ(klass.value("students").toMap().keys(), QStringList{QStringLiteral("9")});
    // At the expiry itself the record still holds.
    now = start.addSecs(49 * 3600 + ZQMSSStateRecord::Lifetime);
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 10, true);
    EXPECT_EQ(classes().value(QStringLiteral("4711")).toMap().value("expirationTime").toString(),
              QStringLiteral("1709968029.250000"));
}

// Each own user has records of their own.
TEST_F(MuteRecordTest, RecordsArePerOwnUser) {
    record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
    ownUser = 502;
    EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
    EXPECT_TRUE(classes().isEmpty());
    ownUser = 501;
    EXPECT_TRUE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
}

// Stored records of the wrong shape count as none, and a new mute replaces them.
TEST_F(MuteRecordTest, MisshapenRecordsCountAsNone) {
    const QVariantMap student{{"7", QVariantMap{{"userId", 7}, {"isMute", 1}}}};
    const struct {
        const char* name;
        QVariant stored;
    } cases[] = {
        {"not a dictionary", QStringLiteral("garbage")},
        {"class record not a dictionary", QVariantMap{{"4711", 5}}},
        {"expiry not a number",
         QVariantMap{{"4711", QVariantMap{{"expirationTime", "soon"}, {"students", student}}}}},
        {"expiry a plain number",
         QVariantMap{{"4711", QVariantMap{{"expirationTime", 1e12}, {"students", student}}}}},
        {"students not a dictionary",
         QVariantMap{{"4711", QVariantMap{{"expirationTime", "99999999999.000000"}, {"students", "7"}}}}},
        {"mute flag as text",
         QVariantMap{{"4711", QVariantMap{{"expirationTime", "99999999999.000000"},
                                          {"students", QVariantMap{{"7", QVariantMap{{"isMute", "1"}}}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.clear();
        defaults.setValue(QStringLiteral("ZQMSSRecordKey501"), c.stored);
        EXPECT_FALSE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
        record().zq_recordSSStatusWith(QStringLiteral("4711"), 7, true);
        EXPECT_TRUE(record().zq_ssrecordMuteWithClassId(QStringLiteral("4711"), 7));
    }
}
