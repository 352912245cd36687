// The media line picks the Tencent engine only by its exact name.
#include "classroom/room/ZQVideoLine.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Fills media lines from small JSON objects and checks that sdkType is compared as it stands, so
// lower case, a leading space, another name or none selects another engine than Tencent.
TEST(VideoLine, OnlyTheExactNameSelectsTencent) {
    const struct {
        const char* json;
        bool tencent;
    } cases[] = {
        {R"({"sdkType": "TENCENT", "tencentSig": "sig", "appid": "1400"})", true},
        {R"({"sdkType": "tencent", "tencentSig": "sig"})", false},
        {R"({"sdkType": " TENCENT"})", false},
        {R"({"sdkType": "AGORA", "agoraToken": "token"})", false},
        {R"({})", false},
    };
    for (const auto& c : cases) {
        const auto line = ZQBaseObject::initWithInfo<ZQVideoLine>(QJsonDocument::fromJson(c.json).object());
        // Even an empty object gives a line.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->selectsTencent(), c.tencent) << c.json;
    }
}

} // namespace
