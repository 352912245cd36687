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
#include <sqlite3.h>
#include <utility>

namespace {

// The names of the cookies in the browser's cookie file, read as another
// program would read them.
QStringList storedCookieNames(const QString& file) {
    QStringList names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM cookies ORDER BY name", -1, &query, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(query) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return names;
}

// The login cookie that a page set moments ago is in the cookie file once the
// profile is closed: the program ends right after, and with it the threads on
// which the browser writes.
TEST(BrowserProfile, ClosingWritesTheCookiesAPageSetMomentsAgo) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWebEngineProfile* profile = ZQBrowserProfile::make(folder.filePath("browser"));
    {
        QString cookie;
        bool asking = false;
        QWebEnginePage page(profile);
        // The home page sets the login's session cookies and loads again.
        page.load(QUrl(platform.pageUrl("students/home.html")));
        ASSERT_TRUE(TestSupport::waitFor(
            [&] {
                if (!std::exchange(asking, true)) {
                    page.runJavaScript("document.cookie", [&](const QVariant& value) {
                        cookie = value.toString();
                        asking = false;
                    });
                }
                return cookie.contains("kez-token=");
            },
            20000));
    }
    EXPECT_TRUE(ZQBrowserProfile::close(profile));
    EXPECT_EQ(storedCookieNames(folder.filePath("browser/storage/Cookies")),
              QStringList({"kez-token", "kez-type"}));
}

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
