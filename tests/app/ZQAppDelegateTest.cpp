/*
 * Checks how the delegate sorts incoming URLs and how it keeps the tool menu's check marks in step
 * with the route. The URL test feeds accepted and rejected texts through one delegate while
 * capturing the log, then searches the captured lines for token text. The menu test changes the
 * shared route object and reads the marks back from the menu.
 */
#include "ZQAppDelegate.h"
#include "LogCapture.h"
#include "ZQTestEnvironment.h"

#include <QMutex>
#include <gtest/gtest.h>

namespace {

TEST(ZQAppDelegate, takesTandeoUrlsOnlyAndNeverLogsTheirToken) {
    ZQTestEnvironment env;
    ZQAppDelegate delegate(env.route, env.notifications);
    using H = ZQAppDelegate::URLHandling;
    const struct {
        QString text;
        H handling;
    } cases[] = {
        {"tandeo://open?token=SECRET-1", H::Taken},
        {"tandeo:open?token=SECRET-1&token=SECRET-2", H::Taken},
        {"tandeo://", H::Taken},
        {"https://www.example.com/?token=SECRET-1", H::Ignored},
        {"TANDEOX://open?token=SECRET-1", H::Ignored},
        {"javascript:alert('SECRET-1')", H::Ignored},
        {"--token=SECRET-1", H::Ignored},
        {"tandeo://open?token=SECRET-1 with blanks\n", H::Ignored},
        {"tandeo://open?token=" + QString(10000, 'S'), H::Ignored},
        {"", H::Ignored},
        {QString::fromUtf8("\xF0\x9F\x98\x80 SECRET-1"), H::Ignored},
    };
    QStringList logged;
    {
        TestSupport::LogCapture log;
        // The message shows 60 characters at most, so a failure on the 10000-character token stays
        // readable.
        for (const auto& c : cases)
            EXPECT_EQ(delegate.handleURLEvent(c.text), c.handling) << c.text.left(60).toStdString();
        logged = log.texts();
    }
    // One line per case is expected, so ignored URLs are logged too, without their token.
    EXPECT_EQ(logged.size(), std::size(cases));
    for (const QString& line : std::as_const(logged)) {
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
        // The oversized token is made only of the letter S and would slip past the search for
        // "SECRET".
        EXPECT_FALSE(line.contains("SSSS")) << line.toStdString();
    }
    // The last "token" wins.
    EXPECT_EQ(ZQAppDelegate::tokenOf("tandeo:open?token=SECRET-1&token=SECRET-2"), "SECRET-2");
    EXPECT_EQ(ZQAppDelegate::tokenOf("https://www.example.com/?token=SECRET-1"), "");
}

TEST(ZQAppDelegate, marksTheToolMenusItemOfTheCurrentLineOnEverySwitch) {
    ZQTestEnvironment env;
    ZQAppDelegate delegate(env.route, env.notifications);
    QMenu menu;
    for (int tag = 1; tag <= 5; ++tag) {
        QAction* item = menu.addAction(QString::number(tag));
        item->setCheckable(true);
        item->setData(tag);
    }
    // Item 1 starts checked, so a switch to 4 must also clear a mark: a leftover would give {"1",
    // "4"}.
    menu.actions().at(0)->setChecked(true);
    delegate.setToolMenu(&menu);
    delegate.applicationDidFinishLaunching();
    const auto marked = [&] {
        QStringList names;
        for (QAction* item : menu.actions()) {
            if (item->isChecked())
                names << item->text();
        }
        return names;
    };
    env.route.switchRoute(4);
    EXPECT_EQ(marked(), QStringList{"4"});
    env.route.resetRoute();
    EXPECT_EQ(marked(), QStringList{"2"});
}

} // namespace
