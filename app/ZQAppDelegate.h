#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class ZQNotificationCenter;
class ZQSwitchRoute;

// The program's own reactions: the tool menu follows the current line, and
// "tandeo" URLs handed to the program are taken in.
class ZQAppDelegate : public QObject {
    Q_OBJECT
public:
    ZQAppDelegate(ZQSwitchRoute& route, ZQNotificationCenter& notifications, QObject* parent = nullptr);
    ~ZQAppDelegate() override;

    QMenu* toolMenu() const { return m_toolMenu; }
    void setToolMenu(QMenu* menu) { m_toolMenu = menu; }

    // Starts following line switches.
    void applicationDidFinishLaunching();
    // Marks the tool menu's item of the current line and unmarks the others.
    void onSwitchRouteNotification();

    enum class URLHandling { Taken, Ignored };
    // A URL handed to the program from outside. A "tandeo" URL is taken and
    // its "token" read (the last one wins); nothing is done with the token and
    // it is never logged. Anything else is logged, without its text, and ignored.
    URLHandling handleURLEvent(const QString& text);
    // The "token" of a "tandeo" URL, for what may one day use it.
    static QString tokenOf(const QString& text);

private:
    ZQSwitchRoute& m_route;
    ZQNotificationCenter& m_notifications;
    QPointer<QMenu> m_toolMenu;
};
