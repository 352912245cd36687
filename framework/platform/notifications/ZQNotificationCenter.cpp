/*
 * Keeps observations in one list in the order they were added and hands each notification to those
 * with its name. The list has no lock and delivery runs on the main thread, so observers must be
 * added and removed there too.
 */
#include "ZQNotificationCenter.h"

#include "platform/threading/ZQMainThread.h"

quint64 ZQNotificationCenter::addObserver(const QString& name, QObject* context, Observer observer) {
    const quint64 id = m_nextId++;
    m_entries.append(Entry{id, name, context, std::move(observer)});
    return id;
}

void ZQNotificationCenter::removeObserver(quint64 id) {
    m_entries.removeIf([id](const Entry& e) { return e.id == id; });
}

void ZQNotificationCenter::removeObserver(QObject* context, const QString& name) {
    m_entries.removeIf(
        [&](const Entry& e) { return e.context == context && (name.isEmpty() || e.name == name); });
}

void ZQNotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    ZQNotification notification{name, object, userInfo};
    if (ZQMainThread::isMainThread())
        deliver(notification);
    else
        ZQMainThread::post([this, notification] { deliver(notification); });
}

void ZQNotificationCenter::deliver(const ZQNotification& notification) {
    // Observations whose context has been destroyed are cleared out here, at the next delivery of
    // any name.
    m_entries.removeIf([](const Entry& e) { return e.context.isNull(); });
    // Observers may add or remove observations while being told.
    const QList<Entry> snapshot = m_entries;
    for (const Entry& entry : snapshot) {
        if (entry.name != notification.name || entry.context.isNull())
            continue;
        // An earlier observer in this round may have removed this one: if A removes B, B is still
        // in the snapshot but is not called. One added during the round is not in the snapshot and
        // first hears the next post.
        const bool stillObserving = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                                [&](const Entry& e) { return e.id == entry.id; });
        if (stillObserving)
            entry.observer(notification);
    }
}
