/*
 * Pins how decibels become a level from 0 to 1: at or below the floor the result is 0, at or above
 * 0 dB it is 1, and in between it is the table entry at the truncated index.
 */
#include "speech/audio/ZQMeterTable.h"

#include <gtest/gtest.h>

TEST(ZQMeterTableTest, LevelsReadFromTheRecordersTable) {
    const ZQMeterTable table(-80.0f, 400, 2.0f);
    ASSERT_TRUE(table.hasTable());
    struct Case {
        float decibels;
        float value;
    };
    // -6 dB reads entry 29 (-6 * 399 / -80, truncated), about 0.716.
    for (const Case& c : {Case{-90, 0}, Case{-160, 0}, Case{0, 1}, Case{3, 1}, Case{-6, table.entry(29)}})
        EXPECT_FLOAT_EQ(table.valueAt(c.decibels), c.value) << c.decibels;
    EXPECT_NEAR(table.entry(29), 0.716, 0.001);
    EXPECT_FLOAT_EQ(table.entry(0), 1.0f);
    EXPECT_NEAR(table.entry(399), 0.0, 1e-5);
    // -79.9 * 399 / -80 is about 398.5, so truncation reads entry 398 where rounding would read
    // 399.
    EXPECT_FLOAT_EQ(table.valueAt(-79.9f), table.entry(398));
}

TEST(ZQMeterTableTest, AFloorThatIsNotNegativeMakesNoTable) {
    for (const float floor : {0.0f, 10.0f}) {
        const ZQMeterTable table(floor, 400, 2.0f);
        EXPECT_FALSE(table.hasTable());
        EXPECT_EQ(table.valueAt(-6), 0.0f);
    }
}
