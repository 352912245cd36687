/*
 * Checks how a training URL is split into the address to load, the two ids and the title, and how
 * the panel uses them. The fixture runs a local platform that serves the pages and takes the exit
 * reports, while an observer counts reload notifications. Hiding the panel with both ids known
 * sends a report, and its end, good or bad, posts the reload. Tests therefore wait on the reload
 * count before they look at the recorded reports.
 */
#include "web/training/ZQMindflashViewController.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"
#include "web/training/ZQTrainingExitReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

TEST(TrainingUrl, TheTeacherCourseAndTitleItemsLeaveTheQuery) {
    const struct {
        const char* url;
        const char* loads;
        std::optional<QString> userId;
        std::optional<QString> courseId;
        std::optional<QString> title;
    } cases[] = {
        {"https://t.example/connect?courseId=7&x=1&assignUserId=3&text=Intro",
         "https://t.example/connect?x=1", "3", "7", "Intro"},
        // The items that stay keep their order and their encoding; names and
        // values are decoded, a plus stays a plus.
        {"https://t.example/connect?b=%2F&text=Past%20Tense+1&a=2&c", "https://t.example/connect?b=%2F&a=2&c",
         std::nullopt, std::nullopt, "Past Tense+1"},
        {"https://t.example/connect?assignUserId=3&courseId=7&text=", "https://t.example/connect", "3", "7",
         ""},
        // An item without "=" has no value; a later item replaces an earlier one.
        {"https://t.example/connect?assignUserId&courseId=1&courseId=2#top", "https://t.example/connect#top",
         std::nullopt, "2", std::nullopt},
        {"https://t.example/connect", "https://t.example/connect", std::nullopt, std::nullopt, std::nullopt},
        {"https://t.example/connect?%61ssignUserId=9", "https://t.example/connect", "9", std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto page = ZQMindflashViewController::readTrainingUrl(QString::fromUtf8(c.url));
        // Encoded bytes are compared, so that a kept "%2F" turning into "/" would fail the case.
        EXPECT_EQ(page.url.toEncoded(), QByteArray(c.loads));
        EXPECT_EQ(page.userId, c.userId);
        EXPECT_EQ(page.courseId, c.courseId);
        // An optional tells an empty title from an absent one: "text=" must give "", while a URL
        // without text must give nullopt.
        EXPECT_EQ(page.courseTitle, c.title);
    }
}

class TrainingPanel : public ::testing::Test {
protected:
    // The platform starts first, because the settings overrides are then taken from the running
    // one.
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        // The handler reads exitStatus when a request arrives, so a test can change the answer
        // after SetUp.
        platform.route("POST", ZQTrainingExitReport::Path,
                       [this](const PlatformRequest&) { return PlatformResponse::json("{}", exitStatus); });
        env.notifications.addObserver(ZQNotificationNames::MacWebReload, &observer,
                                      [this](const ZQNotification& n) {
                                          ++reloads;
                                          EXPECT_FALSE(n.object.isValid());
                                      });
        window.resize(1024, 768);
    }
    // The panel goes before the profile, since a web engine profile must outlive the pages that
    // use it. If the panel has already deleted itself, the pointer is null and the delete does
    // nothing.
    void TearDown() override {
        delete panel;
        delete profile;
    }
    // URL and token are set before the panel is shown. The window is its parent and owner, and has
    // to be shown too, as a child is visible only inside a visible parent.
    ZQMindflashViewController* make(const QString& url) {
        panel = new ZQMindflashViewController(env.notifications, env.user, profile, &window);
        panel->setUrl(url);
        panel->setToken("token");
        panel->setGeometry(window.rect());
        window.show();
        panel->show();
        return panel;
    }
    QList<PlatformRequest> reports() const { return platform.requestsTo(ZQTrainingExitReport::Path); }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQTestEnvironment env;
    // A plain pointer, so that TearDown can delete it after the panel but before the members are
    // destroyed.
    QWebEngineProfile* profile = new QWebEngineProfile;
    QWidget window;
    // Turns null when the panel is destroyed, which is how a test sees that the back button
    // removed it.
    QPointer<ZQMindflashViewController> panel;
    QObject observer;
    int reloads = 0;
    int exitStatus = 200;
};

TEST_F(TrainingPanel, ShowsTheCoursePageUnderItsBarAndReportsEachDisappearance) {
    make(platform.pageUrl("connect.html?courseId=7&x=1&assignUserId=3&text=Intro"));
    ASSERT_TRUE(panel->webView());
    EXPECT_EQ(panel->windowTitle(), "Mindflash");
    EXPECT_EQ(panel->navbar()->geometry(), QRect(0, 0, 1024, 60));
    // The browser starts at 15 and the bar ends at 60, so the bar covers its top 45 pixels.
    EXPECT_EQ(panel->webView()->geometry(), QRect(0, 15, 1024, 768 - 15));
    EXPECT_EQ(panel->backBtn()->geometry(), QRect(50, 5, 50, 50));
    // The title keeps 120 pixels free on both sides: 1024 - 240 leaves 784, from x 120 to 904.
    EXPECT_EQ(panel->textField()->geometry(), QRect(120, 12, 1024 - 240, 35));
    EXPECT_EQ(panel->textField()->text(), "Intro");
    ASSERT_TRUE(TestSupport::waitFor([&] { return !platform.requestsTo("/pages/connect.html").isEmpty(); }));
    EXPECT_EQ(platform.requestsTo("/pages/connect.html").first().url.toEncoded(), "/pages/connect.html?x=1");
    // The bar paints green over the browser's top.
    const QImage image = panel->grab().toImage();
    // The point (10, 30) lies in both the bar and the browser, and left of the button, so green
    // here proves the bar is on top.
    EXPECT_EQ(image.pixelColor(10, 30), QColor(214, 242, 217));
    bool arrow = false;
    // Searches the button's square, x 50 to 99 and y 5 to 54, and stops at the first pixel of the
    // exact arrow colour.
    for (int y = 5; y < 55 && !arrow; ++y)
        for (int x = 50; x < 100 && !arrow; ++x)
            arrow = image.pixelColor(x, y) == QColor(13, 161, 41);
    EXPECT_TRUE(arrow) << "the back arrow";

    // Each disappearance reports once, and the report asks for a reload.
    for (int visit = 1; visit <= 2; ++visit) {
        panel->hide();
        ASSERT_TRUE(TestSupport::waitFor([&] { return reloads == visit; }));
        // The reload follows the report, so once it is counted the number of reports can be
        // checked exactly.
        ASSERT_EQ(reports().size(), visit);
        EXPECT_EQ(reports().last().header("authorization"), "token");
        // The ids stay strings as read from the URL: "3" and "7", not numbers.
        EXPECT_EQ(QJsonDocument::fromJson(reports().last().body).object(),
                  (QJsonObject{{"assignUserId", "3"}, {"courseId", "7"}}));
        // Showing the panel again lets the next hide count as a new disappearance, and leaves it
        // visible for the click below.
        panel->show();
    }
    // The back button takes the panel away.
    QTest::mouseClick(panel->backBtn(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitFor([&] { return reloads == 3 && panel.isNull(); }));
    // A span in which no further report may go out.
    QTest::qWait(200);
    // Two hides and one click make three; destroying the panel must not add a fourth.
    EXPECT_EQ(reports().size(), 3);
}

TEST_F(TrainingPanel, AFailedReportReloadsAllTheSame) {
    const struct {
        const char* name;
        bool deadGateway;
        int status;
    } cases[] = {{"error status", false, 500}, {"no server", true, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass only, so the dead gateway setting ends with its case.
        std::unique_ptr<TestSupport::ScopedSettings> dead;
        if (c.deadGateway) {
            // Listening picks a free port, and leaving this block closes it, so nothing answers
            // there when the report is sent. The port must be read while the server still listens.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            dead = std::make_unique<TestSupport::ScopedSettings>(QVariantMap{
                {ZQSettings::ApiGateway, QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort())}});
        }
        exitStatus = c.status;
        // The count runs on across panels, so it restarts for each case to make "== 1" mean this
        // panel's reload.
        reloads = 0;
        delete panel;
        make(platform.pageUrl("plain.html?courseId=1&assignUserId=2"));
        panel->hide();
        EXPECT_TRUE(TestSupport::waitFor([&] { return reloads == 1; }));
    }
}

// Without both ids nothing is reported and nothing reloads; without a URL the
// panel stays an empty view.
TEST_F(TrainingPanel, NoReportWithoutBothIds) {
    const struct {
        QString url;
        bool built;
    } cases[] = {
        {platform.pageUrl("plain.html?courseId=1&text=T"), true},
        {platform.pageUrl("plain.html?assignUserId=1"), true},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        delete panel;
        make(c.url);
        EXPECT_EQ(panel->windowTitle(), "Mindflash");
        // With a null URL neither browser nor bar is created, yet the window title is still set.
        EXPECT_EQ(panel->webView() != nullptr, c.built);
        EXPECT_EQ(panel->navbar() != nullptr, c.built);
        if (!c.built) {
            EXPECT_TRUE(panel->findChildren<QWidget*>().isEmpty());
        }
        panel->hide();
    }
    // A span in which no report and no reload may come.
    QTest::qWait(500);
    // Neither count is reset between the cases, so this one check covers all three panels.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(reloads, 0);
}

} // namespace
