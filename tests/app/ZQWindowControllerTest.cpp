#include "TandeoMac.h"
#include "TestSupport.h"
#include "ZQWebRootViewController.h"
#include "platform/notifications/ZQNotificationNames.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

TEST(ZQWindowControllerSize, isFourToThreeWithinTheVisibleContentArea) {
    const struct {
        QSize area;
        QSize content;
    } cases[] = {
        {{1440, 870}, {1160, 870}},
        {{800, 1280}, {800, 600}},
        {{1000, 1000}, {1000, 750}},
        {{0, 0}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQWindowController::contentSizeFor(c.area), c.content)
            << c.area.width() << "x" << c.area.height();
}

// The program with its window not shown: the content is built but loads nothing.
class Program : public ::testing::Test {
protected:
    QStringList marked() const {
        QStringList names;
        for (QAction* item : program.window.toolMenu()->actions()) {
            if (item->isChecked())
                names << QString::number(ZQAppTool::tagOf(item));
        }
        return names;
    }
    QAction* item(int tag) const {
        for (QAction* action : program.window.toolMenu()->actions()) {
            if (ZQAppTool::tagOf(action) == tag)
                return action;
        }
        return nullptr;
    }

    TandeoMac program{[](const QWidget*) {
        ZQScreenArea area;
        area.visibleFrame = QRect(0, 0, 1440, 870);
        return area;
    }};
};

TEST_F(Program, aRouteSwitchRebuildsTheContentOnTheHomeItCameFromOrTheStartPage) {
    const struct {
        QVariant homeUrl;
        QString expected;
    } cases[] = {
        {QVariant(), program.window.rootUrl()},
        {QString(""), program.window.rootUrl()},
        {QString("https://www.example.com/studentclient/home.html"),
         "https://www.example.com/studentclient/home.html"},
    };
    for (const auto& c : cases) {
        QPointer<ZQWebRootViewController> before = program.window.webRootViewController();
        program.services.notifications.post(ZQNotificationNames::SwitchRoute, c.homeUrl);
        ZQWebRootViewController* after = program.window.webRootViewController();
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before.data());
        EXPECT_EQ(after->rootUrl(), c.expected);
        EXPECT_TRUE(TestSupport::waitFor([&] { return before.isNull(); }));
    }
}

TEST_F(Program, theToolMenuSwitchesLinesAndResets) {
    EXPECT_EQ(marked(), QStringList{"2"});
    QPointer<ZQWebRootViewController> first = program.window.webRootViewController();

    // Line 2 is the line without a choice: nothing changes but the marks.
    item(2)->trigger();
    EXPECT_EQ(marked(), QStringList{"2"});
    EXPECT_EQ(program.window.webRootViewController(), first.data());

    item(3)->trigger();
    EXPECT_EQ(program.services.route.currentLine(), 3);
    EXPECT_EQ(marked(), QStringList{"3"});
    EXPECT_NE(program.window.webRootViewController(), first.data());

    int resets = 0;
    program.services.notifications.addObserver(ZQNotificationNames::MacToolReset, &program.window,
                                               [&](const ZQNotification&) { ++resets; });
    item(ZQAppTool::ResetTag)->trigger();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(Program, theLessonAudioItemFlipsTheSwitchAndShowsIt) {
    EXPECT_EQ(program.window.lessonAudioItem(), nullptr) << "added only after the first page";
    const qsizetype menus = program.window.menuBar()->actions().size();
    program.window.addLessonAudioMenu();
    program.window.addLessonAudioMenu();
    EXPECT_EQ(program.window.menuBar()->actions().size(), menus + 1);
    QAction* audio = program.window.lessonAudioItem();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->isChecked());
    EXPECT_TRUE(ZQAudioPlaySwitch::shareInstance().isPlayLocationFile());
    audio->trigger();
    EXPECT_FALSE(audio->isChecked());
    EXPECT_FALSE(program.services.audioPlaySwitch.isPlayLocationFile());
    audio->trigger();
    EXPECT_TRUE(audio->isChecked());
    EXPECT_TRUE(program.services.audioPlaySwitch.isPlayLocationFile());
}

} // namespace
