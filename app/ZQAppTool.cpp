/*
 * Turns a chosen menu item into a line switch, a reset notification or a change of audio source.
 * The integer in the item's data decides which line or reset is meant, and the marks are updated
 * before the route or the observers hear of it.
 */
#include "ZQAppTool.h"

#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"

#include <QAction>
#include <QMenu>

ZQAppTool::ZQAppTool(ZQSwitchRoute& route, ZQNotificationCenter& notifications, ZQAudioPlaySwitch& audio,
                     QObject* parent)
    : QObject(parent)
    , m_route(route)
    , m_notifications(notifications)
    , m_audio(audio) {}

// A null item and an item without data both give 0.
int ZQAppTool::tagOf(const QAction* item) {
    return item ? item->data().toInt() : 0;
}

void ZQAppTool::setTag(QAction* item, int tag) {
    item->setData(tag);
}

void ZQAppTool::switchRoute(QAction* sender) {
    if (!sender)
        return;
    const int tag = tagOf(sender);
    // If the parent is not a menu this is null: marking is skipped, but the switch or reset still
    // happens.
    QMenu* menu = qobject_cast<QMenu*>(sender->parent());
    if (tag == ResetTag) {
        // No item carries the tag 0: every item goes unmarked.
        resetStateByTag(0, menu);
        m_notifications.post(QLatin1String(ZQNotificationNames::MacToolReset));
        return;
    }
    resetStateByTag(tag, menu);
    m_route.switchRoute(quint64(tag));
}

void ZQAppTool::resetStateByTag(int tag, QMenu* menu) {
    if (!menu)
        return;
    for (QAction* item : menu->actions())
        item->setChecked(tagOf(item) == tag);
}

void ZQAppTool::switchAudioPlayOnlineAndOffline(QAction* item) {
    m_audio.changePlayStatus();
    // Set from the switch after the flip, overriding whatever check state the click left.
    if (item)
        item->setChecked(m_audio.isPlayLocationFile());
}
