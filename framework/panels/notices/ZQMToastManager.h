#pragma once

#include "ZQChatTipView.h"
#include "ZQMTips.h"
#include "ZQMToast.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QWidget;
class ZQChatTipTapDelegate;
class ZQTimerSource;

// The native classroom's notices over a view whose y grows downwards: toasts
// at the top centre (three at most at once, 5 s each, the rest queued), tip
// banners at the top left (one at a time, the rest queued), the network-error
// banner, and chat banners at the top right (one, 5 s). Every show call
// draws in the view it is given. Main thread only.
class ZQMToastManager : public QObject {
    Q_OBJECT

public:
    using TapBlock = std::function<void(int index)>;

    static constexpr int ToastMs = 5000;
    static constexpr int MaxToasts = 3;
    static constexpr int SlideMs = 350;
    static constexpr int TipTop = 40;

    explicit ZQMToastManager(ZQTimerSource& timers, QObject* parent = nullptr);
    ~ZQMToastManager() override;

    // The manager of the holder the program installed (ZQMToastManagerHolder).
    static ZQMToastManager& shareToastManager();
    // Resets that manager and forgets it.
    static void destroyToastManager();

    // Types 0, 1 and 5 are green, all others yellow.
    void showToastWithString(const QString& text, qint64 toastType, QWidget* view);
    // The hide time is the duration in whole seconds; 0 keeps the banner
    // until a button is pressed. A network-error banner is shown at once.
    void showMessage(const QString& text, qint64 durationMs, const QStringList& buttons, QWidget* view,
                     bool isNetErr, TapBlock tapBlock);
    void hideNetErrTip();
    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void showChatTips(const QString& text, QWidget* view, Delegate* tapDelegate) {
        showChatTipsFor(text, view, tapDelegate, tapDelegate);
    }
    bool showChatTips() const { return m_showChatTips; }
    void setShowChatTips(bool show) { m_showChatTips = show; }
    void removeAllTips();
    // Drops the queued toasts and every tip banner, and removes the chat
    // banner; toasts on screen and the network-error banner stay.
    void reset();

    int showCount() const { return m_showCount; }
    int queuedToasts() const { return int(m_toastViews.size()); }
    // Tip banners waiting or shown, oldest first.
    QList<ZQMTips*> tipViews() const;
    ZQMToast* flagToast() const { return m_flagToast; }
    ZQMTips* flagTip() const { return m_flagTip; }
    ZQMTips* netErrTip() const { return m_netErrTip; }
    ZQChatTipView* chatTipView() const { return m_chatTipView; }

    static QColor colorForType(qint64 toastType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChatTipsFor(const QString& text, QWidget* view, QObject* owner, ZQChatTipTapDelegate* delegate);
    void setContentView(QWidget* view);
    void showToast();
    void layoutToast(ZQMToast* toast);
    void fadeDismiss();
    void showTips();
    void layoutTips(ZQMTips* tips);
    void showNetErrTip(ZQMTips* tips);
    void showChatTipView(ZQChatTipView* tips);
    void centreToasts();

    ZQTimerSource& m_timers;
    QPointer<QWidget> m_contentView;
    QList<ZQMToast*> m_toastViews;
    QPointer<ZQMToast> m_flagToast;
    // Toasts on screen, newest first; each hangs below the one before it.
    QList<QPointer<ZQMToast>> m_shownToasts;
    int m_showCount = 0;
    QList<QPointer<ZQMTips>> m_tipViews;
    QPointer<ZQMTips> m_flagTip;
    QPointer<ZQMTips> m_netErrTip;
    QPointer<ZQChatTipView> m_chatTipView;
    bool m_showChatTips = true;
};
