/*
 * Feeds a usage average a number, some text and another number, and checks that its handler runs
 * once, while the average stands at 40.
 */
#include "network/device/ZQEquipmentLimit.h"

#include <gtest/gtest.h>

TEST(EquipmentLimit, AveragesSamplesAndCallsItsHandlerOnce) {
    int calls = 0;
    float seen = -1;
    ZQEquipmentLimit limit([&](ZQEquipmentLimit& l) {
        ++calls;
        seen = l.averageCpuUsage();
    });
    EXPECT_EQ(limit.averageCpuUsage(), 0.0f);
    limit.updateCpuMessageWith(40.0);
    limit.updateCpuMessageWith("not a number");
    limit.updateCpuMessageWith(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 40.0f);
    // Fits (40 + 0 + 20) / 3: the text counts as a zero sample, since skipping it would give 30.
    EXPECT_EQ(limit.averageCpuUsage(), 20.0f);
}
