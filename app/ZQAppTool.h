#pragma once

#include <QObject>

class QAction;
class QMenu;
class ZQAudioPlaySwitch;
class ZQNotificationCenter;
class ZQSwitchRoute;

// The tool menu's actions. A line item carries its line (1 to 4) as its tag,
// the reset item the tag 5; an item is marked when it is checked.
class ZQAppTool : public QObject {
    Q_OBJECT
public:
    static constexpr int ResetTag = 5;

    ZQAppTool(ZQSwitchRoute& route, ZQNotificationCenter& notifications, ZQAudioPlaySwitch& audio,
              QObject* parent = nullptr);

    static int tagOf(const QAction* item);
    static void setTag(QAction* item, int tag);

    // A line item switches to its line; the reset item unmarks every item and
    // asks the top containers to log the page user out.
    void switchRoute(QAction* sender);
    // Marks the menu's item of the tag and unmarks every other.
    static void resetStateByTag(int tag, QMenu* menu);
    // Flips where lesson audio is played from; the item shows local play.
    void switchAudioPlayOnlineAndOffline(QAction* item);

private:
    ZQSwitchRoute& m_route;
    ZQNotificationCenter& m_notifications;
    ZQAudioPlaySwitch& m_audio;
};
