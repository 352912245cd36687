// The area task: the location holder's figures and the system time zone.
#include "network/preclass/tasks/ZQPreClassTestAreaTask.h"
#include "PreClassTestSupport.h"

#include <QTimeZone>

namespace {

using AreaTask = PreClassFixture;

// Runs the area task with an empty location holder and then with a filled one, and reads its
// result map as JSON. The holder is filled before the task starts, and the completion has to come
// after the start call has returned. The time zone text is checked loosely here because it depends
// on the machine; the second test checks its form through the static timeZoneDescription.
TEST_F(AreaTask, GivesTheHoldersFiguresWithEmptyTextsForNone) {
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known);
        ZQLocationManager location;
        if (known) {
            location.setLocCoordinate({31.23, 121.47});
            location.setLocCountry("China");
            location.setLocCity("Shanghai");
        }
        ZQPreClassTestAreaTask task(location);
        TaskRun run;
        run.start(task);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_FALSE(run.duringStart);
        const QJsonObject result = QJsonObject::fromVariantMap(task.resultInfoDict());
        // The coordinate was set latitude first, so 31.23 must come out as lat and 121.47 as lon.
        EXPECT_EQ(result.value("location"),
                  (QJsonObject{{"lon", known ? 121.47 : 0.0}, {"lat", known ? 31.23 : 0.0}}));
        // Texts even when the holder has none: the platform reads strings.
        EXPECT_EQ(result.value("country"), QJsonValue(known ? "China" : ""));
        EXPECT_EQ(result.value("city"), QJsonValue(known ? "Shanghai" : ""));
        EXPECT_TRUE(
            result.value("timezone").toString().startsWith(QString::fromUtf8(QTimeZone::systemTimeZoneId())));
    }
}

TEST_F(AreaTask, TimeZoneReadsAsIdAbbreviationAndOffset) {
    // A fixed moment, because a zone's offset can change with the date. Shanghai is 8 hours ahead,
    // 8 x 3600 = 28800 seconds; its abbreviation is left unchecked.
    const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(ZQPreClassTestAreaTask::timeZoneDescription(QTimeZone("UTC"), winter), "UTC (UTC) offset 0");
    EXPECT_TRUE(ZQPreClassTestAreaTask::timeZoneDescription(QTimeZone("Asia/Shanghai"), winter)
                    .endsWith(") offset 28800"));
}

} // namespace
