/*
 * Checks how the browser's user agent is built and stored. A suffix of program name, version and
 * platform goes after the engine's own agent, and applying it writes the result both to the
 * profile and to two registered defaults.
 */
#include "web/bridge/ZQBrowserSetup.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/settings/ZQRegisteredDefaults.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

TEST(BrowserSetup, AppendsTheProgramToTheEnginesAgentOnceAProfile) {
    EXPECT_EQ(ZQBrowserSetup::userAgentFor("Mozilla/5.0 Engine/1"),
              "Mozilla/5.0 Engine/1 Tandeo/" + ZQDeviceInfo::appVersionString() + "/Mac");

    QWebEngineProfile profile;
    // Read before the suffix is applied, because afterwards the profile returns the extended agent
    // and the engine's own is gone.
    const QString engine = profile.httpUserAgent();
    ASSERT_FALSE(engine.isEmpty());
    const QString agent = ZQBrowserSetup::applyUserAgent(&profile);
    EXPECT_EQ(agent, ZQBrowserSetup::userAgentFor(engine));
    // Every browser on the profile applies it again: the suffix stays single.
    EXPECT_EQ(ZQBrowserSetup::applyUserAgent(&profile), agent);
    EXPECT_EQ(profile.httpUserAgent(), agent);
    EXPECT_EQ(profile.httpUserAgent().count(" Tandeo/"), 1);
    for (const char* key : {ZQUserDefaultsKeys::UserAgent, ZQUserDefaultsKeys::WebUserAgent})
        EXPECT_EQ(ZQRegisteredDefaults::value(QLatin1String(key)).toString(), agent) << key;
}

} // namespace
