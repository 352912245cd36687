/*
 * Checks a location manager that yields no position: coordinates stay zero and place names null
 * even across a start and stop. The client's address and provider come separately, from a JSON
 * answer handed to the callback.
 */
#include "network/device/ZQLocationManager.h"

#include <gtest/gtest.h>

TEST(Location, NothingLocatesSoReadersSeeEmptyFigures) {
    ZQLocationManager location;
    EXPECT_FALSE(ZQLocationManager::canLocation());
    EXPECT_EQ(location.locCoordinate().latitude, 0.0);
    EXPECT_EQ(location.locCoordinate().longitude, 0.0);
    EXPECT_TRUE(location.locCountry().isNull());
    EXPECT_TRUE(location.locCity().isNull());

    const QString token = location.startLocation();
    EXPECT_TRUE(location.isUpdating());
    // An unknown token must leave the update running; the one returned by startLocation ends it.
    location.stopLocation("not a token");
    EXPECT_TRUE(location.isUpdating());
    location.stopLocation(token);
    EXPECT_FALSE(location.isUpdating());
    EXPECT_EQ(location.locCoordinate().latitude, 0.0);
}

TEST(Location, AddressAnswerFillsIpAndProviderOnlyFromItsDataObject) {
    ZQLocationManager location;
    location.onIpAndIspCallBack(R"({"code":0,"data":{"ip":"203.0.113.7","isp":"Example Net"}})");
    EXPECT_EQ(location.clientIp(), "203.0.113.7");
    EXPECT_EQ(location.clientIsp(), "Example Net");
    for (const char* answer : {R"({"code":0})", "not json", R"({"data":{"ip":5}})"}) {
        location.onIpAndIspCallBack(answer);
        EXPECT_TRUE(location.clientIp().isNull()) << answer;
        EXPECT_TRUE(location.clientIsp().isNull()) << answer;
        // Plants an old address so that the next bad answer has to clear it, not merely leave it
        // unset.
        location.setClientIp("stale");
    }
}
