/*
 * Passes six event names and compares the whole returned array, so order and exact contents both
 * count. The first name yields an entry with no params key, while the other five carry a list of
 * types.
 */
#include "web/events/container/ZQNativeSupportAllEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(SupportAllEvents, ListsEveryNameInOrderWithTheTypesOfTheFive) {
    const QJsonArray list = ZQNativeSupportAllEvent::supportAllEvents(
        {"getAppEnv", "testDevice", "deviceList", "selectDevice", "playMedia", "openUrl"});
    // Shared by deviceList and selectDevice; testDevice has its own list because it adds
    // "network".
    const QJsonArray devices{"microphone", "camera", "speaker"};
    const QJsonArray expected{
        QJsonObject{{"event", "getAppEnv"}},
        QJsonObject{
            {"event", "testDevice"},
            {"params", QJsonObject{{"type", QJsonArray{"microphone", "camera", "speaker", "network"}}}}},
        QJsonObject{{"event", "deviceList"}, {"params", QJsonObject{{"type", devices}}}},
        QJsonObject{{"event", "selectDevice"}, {"params", QJsonObject{{"type", devices}}}},
        QJsonObject{{"event", "playMedia"}, {"params", QJsonObject{{"type", QJsonArray{"audio", "video"}}}}},
        QJsonObject{{"event", "openUrl"}, {"params", QJsonObject{{"type", QJsonArray{"browser", "app"}}}}},
    };
    EXPECT_EQ(list, expected);
}

} // namespace
