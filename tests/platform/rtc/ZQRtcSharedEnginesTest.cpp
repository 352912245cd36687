#include "platform/rtc/ZQRtcSharedEngines.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"

#include <gtest/gtest.h>

namespace {

// The faces' shared engines are made with the hub the program hands to its
// other engines, so a lesson held through a face meets them; ending a face's
// engine takes it out of the lesson, and the next session gets a new one.
TEST(RtcSharedEngines, TheFacesEnginesMeetTheHubsOthersUntilEnded) {
    ZQRtcSharedEngines engines;
    const ZQRtcLocalEngineOptions options{300, 400, 300};
    const QString channel = QStringLiteral("4242");
    const auto members = [&] { return engines.hub()->members(channel); };

    const std::shared_ptr<ZQTRTCCloud> trtc = engines.sharedTRTCCloud(options);
    EXPECT_EQ(engines.sharedTRTCCloud(), trtc);
    ASSERT_EQ(trtc->enterRoom({1400000001, QStringLiteral("7"), QStringLiteral("sig"), 4242},
                              ZQTRTCAppScene::VideoCall),
              0);
    const std::shared_ptr<ZQAgoraRtcEngineKit> agora = engines.sharedEngineWithAppId("app", nullptr, options);
    EXPECT_EQ(engines.sharedEngineWithAppId("other", nullptr), agora);
    ASSERT_EQ(agora->joinChannelByToken(QString(), channel, QString(), 5), 0);
    ZQRtcLocalEngine classmate(engines.hub(), options);
    ASSERT_EQ(classmate.join(channel, 9), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] {
        return members() == QList<quint64>{5, 7, 9};
    })) << members().size();

    engines.destroyAgoraEngine();
    EXPECT_TRUE(agora->isDestroyed());
    EXPECT_TRUE(TestSupport::waitFor([&] { return members() == QList<quint64>{7, 9}; }));
    engines.destroyTRTCCloud();
    EXPECT_TRUE(trtc->isDestroyed());
    EXPECT_TRUE(TestSupport::waitFor([&] { return members() == QList<quint64>{9}; }));

    const std::shared_ptr<ZQAgoraRtcEngineKit> next = engines.sharedEngineWithAppId("app", nullptr);
    EXPECT_NE(next, agora);
    EXPECT_FALSE(next->isDestroyed());
    EXPECT_EQ(next->appId(), "app");
    engines.destroyAgoraEngine();
    classmate.leave();
}

} // namespace
