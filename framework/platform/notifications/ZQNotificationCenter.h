#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// A named-notification centre; the program has one, made by the composition
// root. Observers are tied to a context object and vanish with it; delivery
// always happens on the main thread.
struct ZQNotification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class ZQNotificationCenter {
public:
    using Observer = std::function<void(const ZQNotification&)>;

    ZQNotificationCenter() = default;
    ZQNotificationCenter(const ZQNotificationCenter&) = delete;
    ZQNotificationCenter& operator=(const ZQNotificationCenter&) = delete;

    // Returns an id that removeObserver(id) takes.
    quint64 addObserver(const QString& name, QObject* context, Observer observer);
    void removeObserver(quint64 id);
    // Removes every observation made with the context (all names, or one).
    void removeObserver(QObject* context, const QString& name = QString());

    // Posted on the main thread, observers run synchronously in the order they
    // were added; from another thread the post is queued to the main thread.
    void post(const QString& name, const QVariant& object = QVariant(), const QVariantMap& userInfo = {});

private:
    struct Entry {
        quint64 id;
        QString name;
        QPointer<QObject> context;
        Observer observer;
    };
    void deliver(const ZQNotification& notification);

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
};
