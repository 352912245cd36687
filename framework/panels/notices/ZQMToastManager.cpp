/*
 * Queues notices and shows them in the content view, which the show calls set. Toasts wait in a
 * list until a place is free; each shown toast has a timer that removes it and lets the next one
 * in. Tip banners stay in their list while on screen, and the current one blocks the rest until
 * its dismiss block clears it and calls showTips again. Once shown, views belong to the content
 * view and can vanish with it, so they are held through QPointer.
 */
#include "ZQMToastManager.h"

#include "ZQChatTipView.h"
#include "ZQMTips.h"
#include "ZQMToast.h"
#include "ZQMToastManagerHolder.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQTimerSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQViewHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <memory>

namespace {

constexpr int ToastGap = 10;
constexpr int NetErrGap = 20;

void slide(QWidget* view, const QPoint& end) {
    // Two animations on pos would pull the view to different ends, so a running one is stopped
    // before the new one starts from the present position.
    for (auto* running : view->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    auto* animation = new QPropertyAnimation(view, "pos", view);
    animation->setDuration(ZQMToastManager::SlideMs);
    animation->setEndValue(end);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ZQMToastManager::ZQMToastManager(ZQTimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers) {}

ZQMToastManager::~ZQMToastManager() {
    // Queued views have no superview yet; the manager owns them.
    qDeleteAll(m_toastViews);
    for (const QPointer<ZQMTips>& tips : std::as_const(m_tipViews)) {
        if (tips && !tips->parentWidget())
            delete tips;
    }
}

ZQMToastManager& ZQMToastManager::shareToastManager() {
    return ZQSharedObject<ZQMToastManagerHolder>::get().manager();
}

void ZQMToastManager::destroyToastManager() {
    ZQSharedObject<ZQMToastManagerHolder>::get().destroy();
}

QColor ZQMToastManager::colorForType(qint64 toastType) {
    switch (toastType) {
    case 0:
    case 1:
    case 5:
        return QColor(27, 162, 97);
    default:
        return QColor(245, 160, 58);
    }
}

QList<ZQMTips*> ZQMToastManager::tipViews() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QList<ZQMTips*> tips;
    for (const QPointer<ZQMTips>& entry : m_tipViews) {
        if (entry)
            tips.append(entry);
    }
    return tips;
}

void ZQMToastManager::setContentView(QWidget* view) {
    if (m_contentView == view)
        return;
    // The filter follows the view, so that only resizes of the current one move the notices.
    if (m_contentView)
        m_contentView->removeEventFilter(this);
    m_contentView = view;
    if (view)
        view->installEventFilter(this);
}

void ZQMToastManager::showToastWithString(const QString& text, qint64 toastType, QWidget* view) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    setContentView(view);
    const bool green = colorForType(toastType) == QColor(27, 162, 97);
    const QPixmap icon =
        Math::imageByName(green ? QStringLiteral("green_toast_icon") : QStringLiteral("yellow_toast_icon"),
                          ZQBundle::framework());
    m_toastViews.append(ZQMToast::toastWithMessage(text, icon, colorForType(toastType)));
    showToast();
}

void ZQMToastManager::showToast() {
    if (m_showCount >= MaxToasts || m_toastViews.isEmpty())
        return;
    // Counted up here and down in fadeDismiss once the timer fires, so each toast taken from the
    // queue holds one of the three places for its full time.
    ++m_showCount;
    ZQMToast* toast = m_toastViews.takeFirst();
    layoutToast(toast);
    // The toast goes after its time even when the manager has gone by then.
    QPointer<ZQMToast> shown(toast);
    QPointer<ZQMToastManager> manager(this);
    m_timers.start(QCoreApplication::instance(), ToastMs, false, [shown, manager] {
        // Dropped from the list before the count falls, so the next toast is stacked without it.
        if (manager)
            manager->m_shownToasts.removeAll(shown);
        ZQ_Attach::removeFromSuperview(shown);
        if (manager)
            manager->fadeDismiss();
    });
}

void ZQMToastManager::layoutToast(ZQMToast* toast) {
    QWidget* view = m_contentView;
    if (!view)
        return;
    toast->setParent(view);
    toast->move((view->width() - toast->width()) / 2, -ZQMToast::Height);
    toast->show();
    toast->raise();
    // The loop below uses each entry unchecked, so toasts deleted with their view must be gone
    // from the list.
    m_shownToasts.removeAll(nullptr);
    m_shownToasts.prepend(toast);
    for (int index = 0; index < m_shownToasts.size(); ++index) {
        ZQMToast* shown = m_shownToasts.at(index);
        // The newest goes to y 0 and pushes the older ones to 55 and 110.
        slide(shown, QPoint((view->width() - shown->width()) / 2, index * (ZQMToast::Height + ToastGap)));
    }
    m_flagToast = toast;
}

void ZQMToastManager::fadeDismiss() {
    --m_showCount;
    if (!m_toastViews.isEmpty())
        showToast();
}

void ZQMToastManager::showMessage(const QString& text, qint64 durationMs, const QStringList& buttons,
                                  QWidget* view, bool isNetErr, TapBlock tapBlock) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    setContentView(view);
    // Integer division: 2999 ms gives 2 seconds, and 999 ms gives 0, which starts no hide timer.
    const qint64 hideTime = durationMs / 1000;
    auto* tips = buttons.isEmpty() ? new ZQMTips(text, hideTime, m_timers)
                                   : new ZQMTips(text, hideTime, buttons, std::move(tapBlock), m_timers);
    QPointer<ZQMToastManager> manager(this);
    tips->setDismissBlock([manager](ZQMTips* dismissed) {
        ZQ_Attach::removeFromSuperview(dismissed);
        if (!manager)
            return;
        manager->m_tipViews.removeAll(dismissed);
        // Only the banner in the top place makes room for the next; a network-error banner hung
        // below it leaves the queue as it is.
        if (manager->m_flagTip == dismissed) {
            manager->m_flagTip = nullptr;
            manager->showTips();
        }
    });
    if (isNetErr) {
        showNetErrTip(tips);
        m_netErrTip = tips;
    } else {
        m_tipViews.append(tips);
        showTips();
    }
}

void ZQMToastManager::showTips() {
    m_tipViews.removeAll(nullptr);
    // The shown banner stays first in the list until dismissed. A current banner destroyed with
    // its view reads as null here, so it doesn't block the queue.
    if (m_flagTip || m_tipViews.isEmpty() || !m_contentView)
        return;
    ZQMTips* tips = m_tipViews.first();
    tips->setParent(m_contentView);
    m_flagTip = tips;
    layoutTips(tips);
}

void ZQMToastManager::layoutTips(ZQMTips* tips) {
    // Position and top must be set first, as showAnimation slides from the one to the other.
    tips->move(-tips->width(), TipTop);
    tips->setTopLayout(TipTop);
    tips->showAnimation();
}

void ZQMToastManager::showNetErrTip(ZQMTips* tips) {
    if (!m_contentView) {
        tips->deleteLater();
        return;
    }
    tips->setParent(m_contentView);
    if (m_flagTip) {
        // Hung below the current banner: with that one at 40, 40 + 56 + 20 gives 116.
        const qreal top = m_flagTip->topLayout() + ZQMTips::Height + NetErrGap;
        tips->move(-tips->width(), qRound(top));
        tips->setTopLayout(top);
        tips->showAnimation();
        return;
    }
    // With the top place free it takes that place without joining the list, so waiting banners
    // hold back until it is dismissed, and reset passes over it.
    m_flagTip = tips;
    layoutTips(tips);
}

void ZQMToastManager::hideNetErrTip() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_netErrTip)
        m_netErrTip->dismiss();
}

void ZQMToastManager::showChatTipsFor(const QString& text, QWidget* view, QObject* owner,
                                      ZQChatTipTapDelegate* delegate) {
    if (!m_showChatTips)
        return;
    setContentView(view);
    auto* tips = new ZQChatTipView(text, 5, m_timers);
    tips->setDismissBlock([](ZQChatTipView*) {});
    tips->setTapDelegate(owner, delegate);
    showChatTipView(tips);
}

void ZQMToastManager::showChatTipView(ZQChatTipView* tips) {
    ZQ_Attach::removeFromSuperview(m_chatTipView);
    if (!m_contentView) {
        tips->deleteLater();
        return;
    }
    tips->setParent(m_contentView);
    m_chatTipView = tips;
    tips->move(m_contentView->width(), ZQChatTipView::Top);
    tips->showAnimation();
}

// Touches only the chat banner; tip banners are cleared in reset.
void ZQMToastManager::removeAllTips() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQ_Attach::removeFromSuperview(m_chatTipView);
    m_chatTipView = nullptr;
}

void ZQMToastManager::reset() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const QPointer<ZQMTips>& tips : std::as_const(m_tipViews)) {
        // The top place is freed only if a listed banner holds it; a network-error banner there
        // keeps it.
        if (tips && tips == m_flagTip)
            m_flagTip = nullptr;
        ZQ_Attach::removeFromSuperview(tips);
    }
    m_tipViews.clear();
    qDeleteAll(m_toastViews);
    m_toastViews.clear();
    removeAllTips();
}

bool ZQMToastManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_contentView && event->type() == QEvent::Resize)
        centreToasts();
    // The resize is only watched; the base result lets it go on to the view.
    return QObject::eventFilter(watched, event);
}

void ZQMToastManager::centreToasts() {
    // Toasts stay centred and the chat banner on the right edge when the view
    // changes size; banners on the left need nothing.
    QWidget* view = m_contentView;
    for (const QPointer<ZQMToast>& toast : std::as_const(m_shownToasts)) {
        if (toast)
            toast->move((view->width() - toast->width()) / 2, toast->y());
    }
    // A dismissed chat banner is sliding out or already out; moving it would bring it back into
    // sight.
    if (m_chatTipView && !m_chatTipView->haveDismiss())
        m_chatTipView->move(view->width() - ZQChatTipView::ShownRight - m_chatTipView->width(),
                            ZQChatTipView::Top);
}
