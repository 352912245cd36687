#pragma once

#include "ui/ZQLayerView.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPropertyAnimation;
class ZQChatTipTapDelegate;
class ZQTimerSource;

// A chat banner: a dark strip 56 high with the chat icon and up to two lines
// of the newest chat message. It slides in from the right edge of its
// superview to 20 from that edge, 40 below the top, and slides out again
// after its hide time; a slid-out banner stays where it is, out of sight.
// A click tells the tap delegate and leaves the banner as it is.
class ZQChatTipView : public ZQLayerView {
    Q_OBJECT

public:
    using DismissBlock = std::function<void(ZQChatTipView* tips)>;

    static constexpr int Height = 56;
    static constexpr int Top = 40;
    static constexpr int ShownRight = 20;
    static constexpr int SlideMs = 350;

    ZQChatTipView(const QString& message, qint64 hideTime, ZQTimerSource& timers, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    qint64 hideTime() const { return m_hideTime; }
    bool haveDismiss() const { return m_haveDismiss; }
    void setDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setTapDelegate(Delegate* delegate) { setTapDelegate(delegate, delegate); }
    void setTapDelegate(QObject* owner, ZQChatTipTapDelegate* delegate) {
        m_delegateOwner = owner;
        m_tapDelegate = delegate;
    }
    ZQChatTipTapDelegate* tapDelegate() const { return m_delegateOwner ? m_tapDelegate : nullptr; }

    QLabel* labMessage() const { return m_labMessage; }
    QLabel* imgTips() const { return m_imgTips; }

    void showAnimation();
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void slideTo(const QPoint& end, std::function<void()> finished);

    const QString m_message;
    const qint64 m_hideTime;
    DismissBlock m_dismissBlock;
    ZQTimerSource& m_timers;
    QPointer<QObject> m_delegateOwner;
    ZQChatTipTapDelegate* m_tapDelegate = nullptr;
    bool m_haveDismiss = false;
    QLabel* m_labMessage;
    QLabel* m_imgTips;
    QPointer<QPropertyAnimation> m_slide;
};
