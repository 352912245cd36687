#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QSettings;
class ZQNotificationCenter;

// Test menus for testers in the main menu: simulated link qualities, processor
// loads, camera errors, signal switches and development lines. Every item
// carries the action given and its tag (the item's data); items are ticked only
// by the operations below, never by a click itself. Nothing in the program
// makes a simulator.
class ZQSimulator {
public:
    using Action = std::function<void(QAction* item)>;

    // The menus go into the main menu; choosing a line posts through the
    // centre; the line menu reads its ticked tag from the user defaults.
    ZQSimulator(QMenuBar& mainMenu, ZQNotificationCenter& notifications, QSettings& userDefaults);

    // "RX" and "TX": the Agora link qualities, "None" ticked.
    QMenu* addRXMenu(const Action& action);
    QMenu* addTXMenu(const Action& action);
    // "CPU": loads in percent, "None" ticked.
    QMenu* addCPUMenu(const Action& action);
    // "Camera Error": engine error codes, "None" ticked.
    QMenu* addCameraMenu(const Action& action);
    // "Signal": the switch "TestEnable" and six signal cuts; nothing ticked.
    static QMenu* addSignalMenu(QMenuBar& mainMenu, const Action& action);
    // "LineDev": nine lines and twelve test environments; the item of the
    // stored tag (1 when none is stored) ticked.
    QMenu* addLineMenu(const Action& action);
    // The RX and TX menus.
    void addTestMenu(const Action& action);

    static QAction* addItem(const QString& title, QMenu* menu, const Action& action, qint64 tag, bool isOn);

    // Ticks the item and unticks the item of its menu ticked before.
    static void menuSelected(QAction* item);
    // The same, then asks the main web container to log the user out.
    void menuLineSelected(QAction* item);
    // Toggles the item's tick.
    static void signalTestEnable(QAction* item);

    bool isSignalTestEnable() const { return false; }
    bool resultOfSignalItemByIndex(qint64 index) const {
        Q_UNUSED(index)
        return false;
    }
    qint64 currentLine() const { return 0; }

    // The line check's outcome as the user defaults hold it.
    struct DNSStatus {
        bool baidu = false;
        bool front = false;
        bool back = false;
        bool line1 = false;
        bool line2 = false;
        bool line4 = false;
        qint64 lineBest = 0;
    };
    static DNSStatus checkDNSStatus(const QSettings& userDefaults);

private:
    QMenu* addQualityMenu(const QString& title, const Action& action);

    QMenuBar& m_mainMenu;
    ZQNotificationCenter& m_notifications;
    QSettings& m_userDefaults;
};
