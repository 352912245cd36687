// The program's start: the background network work and the lesson-audio
// menu wait for the first page.
#include "TandeoMac.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"

#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Both tests take the first request to this path as the sign that the background work has begun.
const QString TimePath = QStringLiteral("/student/api/v1/common/utils/servertime");

// The widget is ignored and the area is fixed, so the program's layout input does not depend on
// the display the test runs on.
ZQScreenArea screen(const QWidget*) {
    ZQScreenArea area;
    area.visibleFrame = QRect(0, 0, 1440, 870);
    return area;
}

// The index of the first request to the path, or -1.
int firstRequestTo(const LocalPlatform& platform, const QString& path) {
    // One copy of the list is searched, so its size and entries agree even if more requests arrive
    // meanwhile.
    const QList<PlatformRequest> requests = platform.requests();
    for (int i = 0; i < requests.size(); ++i) {
        if (requests[i].path() == path)
            return i;
    }
    return -1;
}

TEST(ProgramStart, TheBackgroundWorkWaitsForTheFirstPage) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    TestSupport::SettingsFile settings(platform.settingsOverrides(QStringLiteral("plain.html")));
    TandeoMac program(screen);
    // A span in which nothing may be asked before the window shows.
    TestSupport::watchSpan(200);
    EXPECT_EQ(program.services.time.requestsSent(), 0) << "nothing is asked before the window shows";
    EXPECT_EQ(program.window.lessonAudioItem(), nullptr);

    // A limit that never passes: only the load may start the work.
    ManualTimerSource timers;
    // The manual clock is never advanced in this test, so the 60000 ms limit cannot pass however
    // long the real wait takes.
    program.start(60000, timers);
    ASSERT_TRUE(TestSupport::waitFor([&] { return firstRequestTo(platform, TimePath) >= 0; }, 10000));
    EXPECT_LT(firstRequestTo(platform, QStringLiteral("/pages/plain.html")),
              firstRequestTo(platform, TimePath));
    EXPECT_EQ(program.services.time.requestsSent(), 1);
    EXPECT_NE(program.window.lessonAudioItem(), nullptr);
}

TEST(ProgramStart, APageThatNeverLoadsHoldsTheBackgroundWorkOnlyUntilTheLimit) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    // The route must be in place before start() asks for the page. The hanging answer keeps the
    // load unfinished, which leaves the limit as the only release.
    platform.route("GET", QStringLiteral("/pages/plain.html"), [](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = true;
        return response;
    });
    TestSupport::SettingsFile settings(platform.settingsOverrides(QStringLiteral("plain.html")));
    TandeoMac program(screen);
    ManualTimerSource timers;
    program.start(400, timers);
    auto* view = program.window.findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    int loads = 0;
    QObject::connect(view, &QWebEngineView::loadFinished, [&] { ++loads; });
    // Waiting for the page request first shows that loading is under way while the lesson-audio
    // item is still absent. Advancing earlier would not prove that.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !platform.requestsTo("/pages/plain.html").isEmpty(); }));
    EXPECT_EQ(program.window.lessonAudioItem(), nullptr);
    // This reaches the limit exactly: 400 given to start(), 400 advanced.
    timers.advance(400);
    ASSERT_TRUE(TestSupport::waitFor([&] { return firstRequestTo(platform, TimePath) >= 0; }, 10000));
    // Zero finished loads shows that the limit, not the page, released the work.
    EXPECT_EQ(loads, 0);
    EXPECT_NE(program.window.lessonAudioItem(), nullptr);
}

} // namespace
