// The testers' menus: the items each menu holds with their tags and ticks,
// ticks set only by the operations, the line menu's stored tag and its reset
// notice, the stored line check's outcome, the live-room probe of the main
// menu, and the outline IP request's address.
#include "network/diagnostics/ZQSimulator.h"
#include "TestSupport.h"
#include "network/diagnostics/ZQOutlineIpRequest.h"
#include "network/diagnostics/ZQWatchDog.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A menu's items as "title:tag", the ticked ones marked with "*".
QStringList itemsOf(const QMenu* menu) {
    // Makes titles, tags, ticks and order comparable in one go. An item with no number as its data
    // shows tag 0.
    QStringList items;
    for (const QAction* item : menu->actions())
        items << QStringLiteral("%1:%2%3")
                     .arg(item->text())
                     .arg(item->data().toLongLong())
                     .arg(item->isChecked() ? "*" : "");
    return items;
}

// Members are built in the order they are declared, and the simulator is given the menu bar, the
// notifications and the defaults, so it has to stay below them. The defaults live in an ini file
// in a temporary folder, away from the user's own settings.
class Simulator : public ::testing::Test {
protected:
    // Searches the top level of the bar by exact title. A null result means no such entry, or an
    // entry without a menu.
    QMenu* menuTitled(const QString& title) const {
        for (QAction* action : mainMenu.actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    QTemporaryDir folder;
    QSettings defaults{folder.filePath("defaults.ini"), QSettings::IniFormat};
    ZQNotificationCenter notifications;
    QMenuBar mainMenu;
    ZQSimulator simulator{mainMenu, notifications, defaults};
    QList<QAction*> chosen;
    // Records the clicked item and ticks nothing, so a tick seen in a test that uses it comes from
    // elsewhere.
    ZQSimulator::Action note = [this](QAction* item) { chosen << item; };
};

TEST_F(Simulator, MenusHoldTheirItemsWithTheFirstTicked) {
    simulator.addTestMenu(note);
    simulator.addCPUMenu(note);
    simulator.addCameraMenu(note);
    ZQSimulator::addSignalMenu(mainMenu, note);
    // The RX and TX menus must match item for item, so they share one expected list.
    const QStringList quality{"None:0*",
                              "AgoraRtc_Quality_Unknown:1",
                              "AgoraRtc_Quality_Excellent:2",
                              "AgoraRtc_Quality_Good:3",
                              "AgoraRtc_Quality_Poor:4",
                              "AgoraRtc_Quality_Bad:5",
                              "AgoraRtc_Quality_VBad:6",
                              "AgoraRtc_Quality_Down:7"};
    const struct {
        const char* title;
        QStringList items;
    } menus[] = {
        {"RX", quality},
        {"TX", quality},
        {"CPU", {"None:0*", "10%:10", "50%:50", "75%:75", "80%:80", "90%:90", "95%:95", "100%:100"}},
        {"Camera Error", {"None:0*", "Start Fail:1003", "Unauthorized:1501"}},
        {"Signal",
         {"TestEnable:0", QString::fromUtf8("关闭信令 1:1"), QString::fromUtf8("关闭信令 2:2"),
          QString::fromUtf8("关闭信令 3:3"), QString::fromUtf8("关闭信令 4:4"),
          QString::fromUtf8("关闭信令 5:5"), QString::fromUtf8("关闭信令 6:6")}},
    };
    // Four calls give five menus, because addTestMenu adds both RX and TX. The Signal menu is the
    // one that starts with no tick.
    ASSERT_EQ(mainMenu.actions().size(), int(std::size(menus)));
    for (const auto& m : menus) {
        SCOPED_TRACE(m.title);
        const QMenu* menu = menuTitled(m.title);
        ASSERT_TRUE(menu);
        EXPECT_EQ(itemsOf(menu), m.items);
    }
}

TEST_F(Simulator, LineMenuTicksTheStoredTag) {
    QStringList titles;
    // Tags run on across both groups: a1 to a9 carry 1 to 9, then test1 to test12 carry 10 to 21,
    // hence n + 9.
    for (int n = 1; n <= 9; ++n)
        titles << QStringLiteral("a%1:%1").arg(n);
    for (int n = 1; n <= 12; ++n)
        titles << QStringLiteral("test%1:%2").arg(n).arg(n + 9);
    // The stored tag may be a number or its text. Text that is no number falls back to the first
    // item, while 99, a valid number that matches no item, leaves the menu without a tick.
    const struct {
        QVariant stored;
        QStringList ticked;
    } cases[] = {
        {QVariant(), {"a1:1*"}}, {15, {"test6:15*"}}, {"21", {"test12:21*"}}, {"none", {"a1:1*"}}, {99, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // The stored value lasts from one case to the next, so the case with nothing stored has to
        // come first.
        if (c.stored.isValid())
            defaults.setValue(ZQUserDefaultsKeys::MenuItemTag, c.stored);
        const QStringList items = itemsOf(simulator.addLineMenu(note));
        EXPECT_EQ(items.filter("*"), c.ticked);
        QStringList plain = items;
        // Removing the marks checks titles and tags apart from the tick, so the same list serves
        // every case.
        plain.replaceInStrings("*", "");
        EXPECT_EQ(plain, titles);
    }
}

// A click ticks nothing by itself: it calls the action, and the operations tick.
TEST_F(Simulator, TicksFollowTheOperations) {
    // The action given here passes the item on to menuSelected, which moves the tick; the test
    // needs both the record and the tick.
    QMenu* cpu = simulator.addCPUMenu([this](QAction* item) {
        chosen << item;
        ZQSimulator::menuSelected(item);
    });
    // Index 3 is "75%" with tag 75. The tick leaves "None", so the menu holds one tick at a time.
    cpu->actions()[3]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0]->data().toLongLong(), 75);
    EXPECT_EQ(itemsOf(cpu).filter("*"), QStringList{"75%:75*"});
    cpu->actions()[3]->trigger(); // the ticked item again stays ticked
    EXPECT_EQ(itemsOf(cpu).filter("*"), QStringList{"75%:75*"});

    QMenu* signal = ZQSimulator::addSignalMenu(mainMenu, note);
    signal->actions()[0]->trigger();
    EXPECT_EQ(itemsOf(signal).filter("*"), QStringList{}); // the action given only notes it
    ZQSimulator::signalTestEnable(signal->actions()[0]);
    // Signal items do not exclude one another: each call flips its own item, so "TestEnable" and
    // item 2 can be ticked together, and a second call on "TestEnable" clears it alone.
    ZQSimulator::signalTestEnable(signal->actions()[2]);
    EXPECT_EQ(itemsOf(signal).filter("*"),
              (QStringList{"TestEnable:0*", QString::fromUtf8("关闭信令 2:2*")}));
    ZQSimulator::signalTestEnable(signal->actions()[0]);
    EXPECT_EQ(itemsOf(signal).filter("*"), QStringList{QString::fromUtf8("关闭信令 2:2*")});

    EXPECT_FALSE(simulator.isSignalTestEnable());
    // Item 2 is still ticked in the menu at this point, yet the answer is false; "TestEnable" has
    // just been switched off.
    EXPECT_FALSE(simulator.resultOfSignalItemByIndex(2));
    // No line menu has been added in this test, and the line then reads as 0.
    EXPECT_EQ(simulator.currentLine(), 0);
}

TEST_F(Simulator, ChoosingALineAsksForALogout) {
    int resets = 0;
    // Counts the reset notices; exactly one must follow the choice of a line.
    notifications.addObserver(ZQNotificationNames::MacToolReset, &mainMenu,
                              [&](const auto&...) { ++resets; });
    QMenu* lines = simulator.addLineMenu([this](QAction* item) { simulator.menuLineSelected(item); });
    lines->actions()[4]->trigger();
    // The wait allows the notice to arrive after trigger() has returned.
    ASSERT_TRUE(TestSupport::waitFor([&] { return resets == 1; }));
    EXPECT_EQ(itemsOf(lines).filter("*"), QStringList{"a5:5*"});
    // The choice is not stored: the next menu ticks the stored tag again.
    EXPECT_EQ(itemsOf(simulator.addLineMenu(note)).filter("*"), QStringList{"a1:1*"});
}

TEST_F(Simulator, LineCheckOutcomeFromTheUserDefaults) {
    // With nothing stored, every flag reads as false and the best line as 0, so an absent check
    // looks the same as one where all hosts failed.
    ZQSimulator::DNSStatus none = ZQSimulator::checkDNSStatus(defaults);
    EXPECT_FALSE(none.baidu || none.front || none.back || none.line1 || none.line2 || none.line4);
    EXPECT_EQ(none.lineBest, 0);

    defaults.setValue(ZQUserDefaultsKeys::DnsBaidu, true);
    defaults.setValue(ZQUserDefaultsKeys::DnsBackEnd, true);
    // Stored as a number on purpose: 1 must read as true, just like a stored boolean.
    defaults.setValue(ZQUserDefaultsKeys::DnsLine2, 1);
    defaults.setValue(ZQUserDefaultsKeys::DnsLine4, false);
    defaults.setValue(ZQUserDefaultsKeys::DnsBestLine, 4);
    const ZQSimulator::DNSStatus status = ZQSimulator::checkDNSStatus(defaults);
    EXPECT_TRUE(status.baidu);
    EXPECT_FALSE(status.front);
    EXPECT_TRUE(status.back);
    EXPECT_FALSE(status.line1);
    EXPECT_TRUE(status.line2);
    EXPECT_FALSE(status.line4);
    EXPECT_EQ(status.lineBest, 4);
}

TEST(WatchDogMenu, LiveRoomIsOnWhenItsNativeRoomItemIsTicked) {
    // Both titles have to match exactly, "LiveRoom" for the menu and "NativeRoom" for the item,
    // and the item must be ticked. A space in "Live Room" is enough to give false.
    const struct {
        const char* name;
        std::function<void(QMenuBar&)> build;
        bool enabled;
    } cases[] = {
        {"no menu", [](QMenuBar&) {}, false},
        {"no native room item",
         [](QMenuBar& bar) { bar.addMenu("LiveRoom")->addAction("WebRoom")->setCheckable(true); }, false},
        {"unticked",
         [](QMenuBar& bar) { bar.addMenu("LiveRoom")->addAction("NativeRoom")->setCheckable(true); }, false},
        {"ticked",
         [](QMenuBar& bar) {
             // Another menu in front shows that the search goes past the first entry of the bar.
             bar.addMenu("Tools");
             QAction* item = bar.addMenu("LiveRoom")->addAction("NativeRoom");
             // An action reports itself as checked only when it is checkable, so both calls are
             // needed.
             item->setCheckable(true);
             item->setChecked(true);
         },
         true},
        {"ticked under another title",
         [](QMenuBar& bar) {
             QAction* item = bar.addMenu("Live Room")->addAction("NativeRoom");
             item->setCheckable(true);
             item->setChecked(true);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each case keeps an earlier case's ticked item from being found.
        QMenuBar bar;
        c.build(bar);
        EXPECT_EQ(ZQWatchDog::isLiveRoomEnable(bar), c.enabled);
    }
}

TEST(OutlineIpRequest, AsksTheConfiguredHostOverPlainHttp) {
    TestSupport::ScopedSettings settings({{ZQSettings::IpLocationHost, "ip.example.test"}});
    // The setting supplies just the host; the scheme and path are added by the request. The
    // request is created after the setting is in place.
    EXPECT_EQ(ZQOutlineIpRequest().requestUrl(), "http://ip.example.test/service/getIpInfo.php");
    EXPECT_EQ(ZQOutlineIpRequest().method(), "get");
}

} // namespace
