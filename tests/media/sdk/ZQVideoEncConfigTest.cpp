// The encoder presets follow the user's role at each call.
#include "media/sdk/ZQVideoEncConfig.h"
#include "session/ZQRoleSource.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A role that can be switched between two calls, which is what the second test needs to tell a
// value read on each call from one kept from the first.
class Role : public ZQRoleSource {
public:
    bool teacher = false;
    bool isTeacher() const override { return teacher; }
};

// The three figures that differ between the Tencent presets; the landscape mode is the same for
// all of them and is checked in the loop.
struct TencentPreset {
    qint64 resolution, fps, bitrate;
};

TEST(VideoEncConfig, EachPresetHasATeacherAndAStudentVariant) {
    // The bitrates agree between the engines, 300 and 120 for the teacher and 190 and 65 for the
    // student. The frame rate does not: the student's small stream has 15 frames in the Agora text
    // but 10 for Tencent.
    const struct {
        bool teacher;
        QSize main;
        qint64 mainBitrate;
        const char* small;
        TencentPreset tencentMain, tencentSmall;
    } cases[] = {
        {true,
         QSize(400, 300),
         300,
         R"({"che.video.lowBitRateStreamParameter":{"width":240,"height":180,"frameRate":15,"bitRate":120}})",
         {58, 15, 300},
         {52, 15, 120}},
        {false,
         QSize(280, 210),
         190,
         R"({"che.video.lowBitRateStreamParameter":{"width":160,"height":120,"frameRate":15,"bitRate":65}})",
         {54, 15, 190},
         {50, 10, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teacher ? "teacher" : "student");
        Role role;
        role.teacher = c.teacher;

        const ZQAgoraVideoEncoderConfiguration main = ZQVideoEncConfig::getVideoEncConfigForAgora(role);
        EXPECT_EQ(main.dimensions, c.main);
        EXPECT_EQ(main.frameRate, 15);
        EXPECT_EQ(main.bitrate, c.mainBitrate);
        EXPECT_EQ(main.degradationPreference, ZQAgoraVideoEncoderConfiguration::MaintainFramerate);
        EXPECT_EQ(main.orientationMode, ZQAgoraVideoEncoderConfiguration::Adaptive);

        // The parameter text goes to the engine as it is, so it must be exactly this JSON.
        const QString small = ZQVideoEncConfig::getSmallVideoEncConfigForAgora(role);
        // Compared as text and not as parsed JSON, so a change of key order or spacing fails too;
        // the parse below only confirms that the expected text is itself valid.
        EXPECT_EQ(small, QString::fromLatin1(c.small));
        EXPECT_TRUE(QJsonDocument::fromJson(small.toUtf8()).isObject());

        // Main and small parameters go through the same checks, each paired with its expected
        // preset.
        for (const auto& [param, preset] :
             {std::pair{ZQVideoEncConfig::getVideoEncConfigForTencent(role), c.tencentMain},
              std::pair{ZQVideoEncConfig::getSmallVideoEncConfigForTencent(role), c.tencentSmall}}) {
            EXPECT_EQ(param.resMode, ZQTRTCVideoEncParam::Landscape);
            EXPECT_EQ(param.videoResolution, preset.resolution);
            EXPECT_EQ(param.videoFps, preset.fps);
            EXPECT_EQ(param.videoBitrate, preset.bitrate);
        }
    }
}

TEST(VideoEncConfig, ARoleChangeShowsOnTheNextCallOnly) {
    Role role;
    // Held by value while the role is still student. After the switch a new call gives 400x300,
    // but this copy must stay at 280x210, so whoever holds a configuration has to ask again after
    // a role change.
    const ZQAgoraVideoEncoderConfiguration handedOver = ZQVideoEncConfig::getVideoEncConfigForAgora(role);
    role.teacher = true;
    EXPECT_EQ(ZQVideoEncConfig::getVideoEncConfigForAgora(role).dimensions, QSize(400, 300));
    EXPECT_EQ(handedOver.dimensions, QSize(280, 210));
    role.teacher = false;
    // Switching back must take effect as well, which would fail if the teacher's preset had been
    // kept from the call above.
    EXPECT_EQ(ZQVideoEncConfig::getSmallVideoEncConfigForTencent(role).videoResolution, 50);
}

} // namespace
