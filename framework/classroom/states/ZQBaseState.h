#pragma once

#include <QObject>
#include <QString>

// The native side of one platform page: while current it has its page events
// registered on the bridge. The container keeps exactly one current state.
class ZQBaseState : public QObject {
    Q_OBJECT
public:
    explicit ZQBaseState(const QString& url, QObject* parent = nullptr) : QObject(parent), m_url(url) {}

    QString url() const { return m_url; }

    // Registers the state's page events (before the page loads).
    virtual void onWillSetActive() {}
    // The page has loaded.
    virtual void onSetActive() {}
    // Removes the state's page events.
    virtual void onKillActive() {}
    // Gives up what the state keeps of a classroom.
    virtual void leaveClassroom() {}
    virtual bool isClassroom() const { return false; }
    // The classroom id of a classroom page.
    virtual QString roomId() const { return QString(); }

private:
    QString m_url;
};
