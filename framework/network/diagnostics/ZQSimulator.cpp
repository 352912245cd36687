/*
 * Builds checkable test menus in a menu bar and manages their ticks. The menus are filled through
 * addItem, which stores a tag in the item and undoes the tick change of a click before it calls
 * the given action. The action therefore has to set the tick itself, through menuSelected for a
 * choice of one or signalTestEnable for a switch. Apart from the menus, the saved outcome of a
 * line check is read from the user defaults.
 */
#include "ZQSimulator.h"

#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QMenu>
#include <QMenuBar>
#include <QSettings>

namespace {

struct Item {
    const char* title;
    qint64 tag;
};

QMenu* addMenu(QMenuBar& mainMenu, const QString& title) {
    // The menu bar owns the menu as its parent; QMenuBar::addMenu takes no ownership.
    auto* menu = new QMenu(title, &mainMenu);
    mainMenu.addMenu(menu);
    return menu;
}

void addItems(QMenu* menu, std::initializer_list<Item> items, const ZQSimulator::Action& action) {
    bool first = true;
    for (const Item& item : items) {
        // Only the first item of a list starts ticked.
        ZQSimulator::addItem(QString::fromUtf8(item.title), menu, action, item.tag, first);
        first = false;
    }
}

} // namespace

ZQSimulator::ZQSimulator(QMenuBar& mainMenu, ZQNotificationCenter& notifications, QSettings& userDefaults)
    : m_mainMenu(mainMenu)
    , m_notifications(notifications)
    , m_userDefaults(userDefaults) {}

QAction* ZQSimulator::addItem(const QString& title, QMenu* menu, const Action& action, qint64 tag,
                              bool isOn) {
    if (!menu)
        return nullptr;
    QAction* item = menu->addAction(title);
    item->setCheckable(true);
    item->setChecked(isOn);
    item->setData(tag);
    // With the item as context the connection ends with it. setChecked emits toggled, not
    // triggered, so undoing the click does not call this again.
    QObject::connect(item, &QAction::triggered, item, [item, action] {
        // A click toggles a checkable item by itself; the tick is the actions' to set.
        item->setChecked(!item->isChecked());
        if (action)
            action(item);
    });
    return item;
}

QMenu* ZQSimulator::addQualityMenu(const QString& title, const Action& action) {
    QMenu* menu = addMenu(m_mainMenu, title);
    addItems(menu,
             {{"None", 0},
              {"AgoraRtc_Quality_Unknown", 1},
              {"AgoraRtc_Quality_Excellent", 2},
              {"AgoraRtc_Quality_Good", 3},
              {"AgoraRtc_Quality_Poor", 4},
              {"AgoraRtc_Quality_Bad", 5},
              {"AgoraRtc_Quality_VBad", 6},
              {"AgoraRtc_Quality_Down", 7}},
             action);
    return menu;
}

QMenu* ZQSimulator::addRXMenu(const Action& action) {
    return addQualityMenu(QStringLiteral("RX"), action);
}

QMenu* ZQSimulator::addTXMenu(const Action& action) {
    return addQualityMenu(QStringLiteral("TX"), action);
}

QMenu* ZQSimulator::addCPUMenu(const Action& action) {
    // The tag is the load itself: "75%" carries 75.
    QMenu* menu = addMenu(m_mainMenu, QStringLiteral("CPU"));
    addItems(menu,
             {{"None", 0},
              {"10%", 10},
              {"50%", 50},
              {"75%", 75},
              {"80%", 80},
              {"90%", 90},
              {"95%", 95},
              {"100%", 100}},
             action);
    return menu;
}

QMenu* ZQSimulator::addCameraMenu(const Action& action) {
    QMenu* menu = addMenu(m_mainMenu, QStringLiteral("Camera Error"));
    addItems(menu, {{"None", 0}, {"Start Fail", 1003}, {"Unauthorized", 1501}}, action);
    return menu;
}

QMenu* ZQSimulator::addSignalMenu(QMenuBar& mainMenu, const Action& action) {
    QMenu* menu = addMenu(mainMenu, QStringLiteral("Signal"));
    // Tag 0 marks the switch and 1 to 6 the numbered items, so one action can tell them apart.
    addItem(QStringLiteral("TestEnable"), menu, action, 0, false);
    for (qint64 n = 1; n <= 6; ++n)
        addItem(QString::fromUtf8("关闭信令 %1").arg(n), menu, action, n, false);
    return menu;
}

QMenu* ZQSimulator::addLineMenu(const Action& action) {
    QMenu* menu = addMenu(m_mainMenu, QStringLiteral("LineDev"));
    bool ok = false;
    // Nothing stored, or a value that is no number, means tag 1. A stored tag outside 1 to 21
    // ticks no item.
    qint64 ticked = m_userDefaults.value(QLatin1String(ZQUserDefaultsKeys::MenuItemTag)).toLongLong(&ok);
    if (!ok)
        ticked = 1;
    // One counter runs through both loops: a1 to a9 get 1 to 9 and test1 to test12 get 10 to 21,
    // so test3 is 12.
    qint64 tag = 1;
    for (int n = 1; n <= 9; ++n, ++tag)
        addItem(QStringLiteral("a%1").arg(n), menu, action, tag, tag == ticked);
    for (int n = 1; n <= 12; ++n, ++tag)
        addItem(QStringLiteral("test%1").arg(n), menu, action, tag, tag == ticked);
    return menu;
}

void ZQSimulator::addTestMenu(const Action& action) {
    addRXMenu(action);
    addTXMenu(action);
}

void ZQSimulator::menuSelected(QAction* item) {
    if (!item)
        return;
    // QMenu::addAction makes the menu the item's parent, which is how the siblings are found. An
    // item with another parent is just ticked.
    if (const QMenu* menu = qobject_cast<QMenu*>(item->parent())) {
        for (QAction* other : menu->actions()) {
            if (other != item && other->isChecked())
                other->setChecked(false);
        }
    }
    item->setChecked(true);
}

void ZQSimulator::menuLineSelected(QAction* item) {
    // The tick has moved by the time the notification goes out. A null item ticks nothing, yet the
    // notification is still posted.
    menuSelected(item);
    m_notifications.post(QString::fromLatin1(ZQNotificationNames::MacToolReset));
}

void ZQSimulator::signalTestEnable(QAction* item) {
    // addItem has already undone the click's own toggle, so this one is the change the user sees.
    if (item)
        item->setChecked(!item->isChecked());
}

ZQSimulator::DNSStatus ZQSimulator::checkDNSStatus(const QSettings& userDefaults) {
    // A flag that is not stored reads as false, and the best line below as 0.
    auto flag = [&userDefaults](const char* key) { return userDefaults.value(QLatin1String(key)).toBool(); };
    DNSStatus status;
    status.baidu = flag(ZQUserDefaultsKeys::DnsBaidu);
    status.front = flag(ZQUserDefaultsKeys::DnsFrontEnd);
    status.back = flag(ZQUserDefaultsKeys::DnsBackEnd);
    status.line1 = flag(ZQUserDefaultsKeys::DnsLine1);
    status.line2 = flag(ZQUserDefaultsKeys::DnsLine2);
    status.line4 = flag(ZQUserDefaultsKeys::DnsLine4);
    status.lineBest = userDefaults.value(QLatin1String(ZQUserDefaultsKeys::DnsBestLine)).toLongLong();
    return status;
}
