// The page status overlay of the main container in the real browser against
// the local platform: the error page over a failed load, its reload button and
// its line stepping.
#include "web/container/ZQPageStatusController.h"
#include "MainContainerFixture.h"
#include "TestSupport.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "session/ZQUserManager.h"
#include "web/status/ZQMacErrorView.h"
#include "web/status/ZQMacPageStatusView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PageStatus : public MainContainer {
protected:
    void SetUp() override {
        MainContainer::SetUp();
        services.dnsCheck = [this](bool, qint64 line, ZQMainWebServices::DnsFinished finished) {
            checkLines << line;
            dnsFinished = finished;
            return ZQMainWebServices::DnsRestart([this](qint64 line) { checkLines << line; });
        };
        QTcpServer closed;
        EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
        deadUrl = QStringLiteral("http://127.0.0.1:%1/pages/plain.html").arg(closed.serverPort());
    }
    // The container on a good page, once the browser has told its end.
    void makeOnPlainPage() {
        results.clear();
        make<ZQMainWebViewController>(platform.pageUrl("plain.html"), [this](ZQMainWebViewController* made) {
            QObject::connect(made, &ZQMainWebViewController::loadEnded,
                             [this](const QUrl&, bool failed) { results << failed; });
        });
        container->show();
        ASSERT_TRUE(TestSupport::waitFor([&] { return !results.isEmpty(); }, 20000));
        ASSERT_EQ(results, QList<bool>{false});
    }
    // Loads a URL and waits until its load ended.
    bool load(const QString& url) {
        results.clear();
        container->loadUrl(url);
        return TestSupport::waitFor([&] { return !results.isEmpty(); }, 20000);
    }
    ZQMacPageStatusView* overlay() const { return container->pageStatus()->pageStatusView(); }
    ZQMacErrorView* errorView() const { return container->pageStatus()->macErrorView(); }
    bool browserShown() const { return !container->webView()->isHidden(); }

    QString deadUrl;
    QList<qint64> checkLines;
    ZQMainWebServices::DnsFinished dnsFinished;
    QList<bool> results;
};

TEST_F(PageStatus, AFailedLoadShowsTheErrorPageAndAGoodOneTheBrowser) {
    makeOnPlainPage();
    ASSERT_TRUE(container->pageStatus());
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Idle);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_TRUE(browserShown());
    EXPECT_EQ(overlay()->geometry(), container->rect());
    EXPECT_TRUE(checkLines.isEmpty()) << "no error page, no check";

    ASSERT_TRUE(load(deadUrl));
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Error);
    EXPECT_FALSE(overlay()->isHidden());
    EXPECT_FALSE(browserShown());
    ASSERT_TRUE(errorView());
    EXPECT_EQ(overlay()->currentView(), container->pageStatus()->errorView());
    EXPECT_EQ(overlay()->currentView()->geometry(), overlay()->rect());
    EXPECT_EQ(errorView()->height(), ZQPageStatusController::ErrorViewHeight);
    EXPECT_EQ(errorView()->geometry().center(), overlay()->rect().center());
    // The error page made a line check; its advice fills the label.
    EXPECT_EQ(checkLines, QList<qint64>{env->route.currentLine()});
    EXPECT_TRUE(errorView()->errorTipLabel()->text().isEmpty());
    ASSERT_TRUE(dnsFinished);
    dnsFinished(2, 3);
    EXPECT_EQ(errorView()->errorTipLabel()->text(), QString::fromUtf8("DNS故障 \n 错误码：1002"));
    EXPECT_EQ(container->indexOfBestLine(), 3);

    // The overlay follows the container's size.
    container->resize(900, 700);
    EXPECT_EQ(overlay()->geometry(), QRect(0, 0, 900, 700));
    EXPECT_EQ(errorView()->geometry().center(), QRect(0, 0, 900, 700).center());
    // It paints: a white page with the green border of the reload button.
    QApplication::processEvents();
    const QImage image = overlay()->grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
    const QRect button = errorView()->refreshBtn()->geometry().translated(errorView()->pos());
    bool green = false;
    for (int y = button.top(); y <= button.top() + 2 && !green; ++y) {
        const QColor pixel = image.pixelColor(button.center().x(), y);
        green = qAbs(pixel.red() - 0x46) < 40 && qAbs(pixel.green() - 0xC6) < 20 &&
                qAbs(pixel.blue() - 0x61) < 40;
    }
    EXPECT_TRUE(green) << "the reload button's border";

    // While the next load runs the error page stays; its good end shows the browser.
    results.clear();
    container->loadUrl(platform.pageUrl("plain.html?again"));
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Error);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !results.isEmpty(); }, 20000));
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Idle);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_TRUE(browserShown());

    // A second failure shows the same page and starts no check of its own.
    ASSERT_TRUE(load(deadUrl));
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Error);
    EXPECT_EQ(checkLines.size(), 1);
    EXPECT_EQ(errorView()->errorTipLabel()->text(), QString::fromUtf8("DNS故障 \n 错误码：1002"));
}

// The reload button shows the browser at once, moves to the line the last
// check found best, reloads and starts a new check.
TEST_F(PageStatus, ReloadButtonSwitchesToTheBestLineReloadsAndChecksAgain) {
    makeOnPlainPage();
    ASSERT_TRUE(load(deadUrl));
    ASSERT_TRUE(dnsFinished);
    dnsFinished(4, 3);
    EXPECT_FALSE(errorView()->errorTipLabel()->text().isEmpty());

    QObject observer;
    QList<qint64> switches;
    env->notifications.addObserver(ZQNotificationNames::SwitchRoute, &observer,
                                   [&](const ZQNotification&) { switches << env->route.currentLine(); });
    results.clear();
    QTest::mouseClick(errorView()->refreshBtn(), Qt::LeftButton);
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Idle) << "the browser shows at once";
    EXPECT_TRUE(browserShown());
    EXPECT_EQ(switches, QList<qint64>{3});
    EXPECT_EQ(container->indexOfBestLine(), -1);
    EXPECT_EQ(checkLines, (QList<qint64>{2, 3})) << "a new check on the new line";
    EXPECT_TRUE(errorView()->errorTipLabel()->text().isEmpty());

    // The reload of the dead page fails again: the error page is back.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !results.isEmpty(); }, 20000));
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Error);
    EXPECT_FALSE(browserShown());

    // Without a best line the button only reloads.
    results.clear();
    switches.clear();
    QTest::mouseClick(errorView()->refreshBtn(), Qt::LeftButton);
    EXPECT_TRUE(switches.isEmpty());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !results.isEmpty(); }, 20000));
}

// The line button asks for the lines in turn, one after the other, with one
// counter for the whole program; a press asking for the current line changes
// nothing and the next press asks for the following line.
TEST_F(PageStatus, LineButtonStepsThroughTheFourLines) {
    makeOnPlainPage();
    ASSERT_TRUE(load(deadUrl));
    QObject observer;
    int switches = 0;
    env->notifications.addObserver(ZQNotificationNames::SwitchRoute, &observer,
                                   [&](const ZQNotification&) { ++switches; });
    QList<qint64> lines;
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(errorView()->buttonEn(), Qt::LeftButton);
        lines << qint64(env->route.routeType());
    }
    EXPECT_EQ(switches, 5);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], lines[i - 1] % 4 + 1) << "press " << i;
    EXPECT_EQ(overlay()->status(), ZQMacPageStatusView::Error) << "stepping neither reloads nor hides";

    const qint64 next = lines.last() % 4 + 1;
    env->route.switchRoute(quint64(next));
    switches = 0;
    QTest::mouseClick(errorView()->buttonEn(), Qt::LeftButton);
    EXPECT_EQ(switches, 0);
    QTest::mouseClick(errorView()->buttonEn(), Qt::LeftButton);
    EXPECT_EQ(qint64(env->route.routeType()), next % 4 + 1);
}

// Every text of the error page comes from the role's tables.
TEST_F(PageStatus, ErrorPageTextsFollowTheRole) {
    const struct {
        ZQUserManager::UserType role;
        const char* reload;
        const char* line;
        const char* advice;
    } cases[] = {
        {ZQUserManager::Teacher, "Reload", "Switch line", "Network abnormal \n Error code：1001"},
        {ZQUserManager::Student, "重新加载", "切换线路", "网络异常 \n 错误码：1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reload);
        delete container;
        container = nullptr;
        env->user.setUserType(c.role);
        makeOnPlainPage();
        ASSERT_TRUE(load(deadUrl));
        ASSERT_TRUE(errorView());
        EXPECT_EQ(errorView()->refreshBtn()->text(), QString::fromUtf8(c.reload));
        EXPECT_FALSE(errorView()->hasStyledRefreshTitle()) << "the role's plain title";
        EXPECT_EQ(errorView()->buttonEn()->text(), QString::fromUtf8(c.line));
        dnsFinished(1, 2);
        EXPECT_EQ(errorView()->errorTipLabel()->text(), QString::fromUtf8(c.advice));
    }
}

} // namespace
