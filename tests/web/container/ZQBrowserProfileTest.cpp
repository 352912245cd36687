// The program's browser profile on disk: a page that is none of the main
// container's, as the native classroom window, the training panel and the
// replay show them, notes the origins of its frames, so that the logout's
// clearing leaves nothing of what they stored.
#include "web/container/ZQBrowserProfile.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "web/container/ZQWebsiteDataCleaner.h"

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(BrowserProfile, EveryPageNotesItsFramesOriginsAndTheirStorageGoesWithTheLogout) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::unique_ptr<QWebEngineProfile> profile(ZQBrowserProfile::make(folder.filePath("browser")));
    const QString main = platform.baseUrl();
    const QString framed = QString(main).replace("127.0.0.1", "localhost");
    ASSERT_NE(framed, main);
    const auto titleOf = [&](const QString& url) {
        QWebEnginePage page(profile.get());
        page.load(QUrl(url));
        // The page titles itself with its outcome.
        TestSupport::waitFor([&] { return page.title() == "stored" || page.title().startsWith("counted"); },
                             20000);
        return page.title();
    };

    ASSERT_EQ(titleOf(main + "/pages/stores.html?frame=" + framed + "/pages/stores.html"), "stored");
    for (const QString& origin : {main, framed})
        EXPECT_EQ(titleOf(origin + "/pages/stores.html?count"), "counted 1 1") << origin.toStdString();
    const QList<QUrl> noted = ZQBrowserProfile::notedOrigins(profile.get());
    EXPECT_TRUE(noted.contains(QUrl(main + "/"))) << noted.size();
    EXPECT_TRUE(noted.contains(QUrl(framed + "/"))) << noted.size();

    bool cleared = false;
    QObject context;
    ZQWebsiteDataCleaner::clear(profile.get(), noted, &context, [&] { cleared = true; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return cleared; }, 30000));
    for (const QString& origin : {main, framed})
        EXPECT_EQ(titleOf(origin + "/pages/stores.html?count"), "counted 0 0") << origin.toStdString();
}

} // namespace
