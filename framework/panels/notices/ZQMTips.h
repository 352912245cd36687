#pragma once

#include "ui/ZQLayerView.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QPropertyAnimation;
class ZQMAlertNSButton;
class ZQTimerSource;

// A tip banner: a dark strip 56 high with a warning icon, the message and an
// optional row of buttons, as wide as its content. It slides in from the
// left edge of its superview to 20 from that edge, `topLayout` below the top,
// and slides out again on `dismiss`, after its hide time when that is not 0
// or when one of its buttons is pressed.
class ZQMTips : public ZQLayerView {
    Q_OBJECT

public:
    using TapBlock = std::function<void(int index)>;
    using DismissBlock = std::function<void(ZQMTips* tips)>;

    static constexpr int Height = 56;
    static constexpr int SlideMs = 350;
    static constexpr int ShownLeft = 20;

    ZQMTips(const QString& message, qint64 hideTime, const QStringList& titles, TapBlock tapBlock,
            ZQTimerSource& timers, QWidget* parent = nullptr);
    // A banner without buttons.
    ZQMTips(const QString& message, qint64 hideTime, ZQTimerSource& timers, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    qint64 hideTime() const { return m_hideTime; }
    bool haveDismiss() const { return m_haveDismiss; }
    qreal topLayout() const { return m_topLayout; }
    void setTopLayout(qreal top) { m_topLayout = top; }
    void setDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }

    QLabel* labMessage() const { return m_labMessage; }
    QLabel* imgTips() const { return m_imgTips; }
    QList<ZQMAlertNSButton*> buttons() const { return m_buttons; }

    // Slides in from where the banner stands now; starts the hide time.
    void showAnimation();
    // Slides out; once out, the dismiss block gets the banner. Nothing happens
    // a second time or while the banner is in no superview.
    void dismiss();
    void hideAnimation() { dismiss(); }

private:
    void layoutContent(const QStringList& titles);
    void btnClick(int tag);
    void slideTo(const QPoint& end, std::function<void()> finished);

    const QString m_message;
    const qint64 m_hideTime;
    TapBlock m_btnBlock;
    DismissBlock m_dismissBlock;
    ZQTimerSource& m_timers;
    qreal m_topLayout = 0;
    bool m_haveDismiss = false;
    QLabel* m_labMessage;
    QLabel* m_imgTips;
    QList<ZQMAlertNSButton*> m_buttons;
    QPointer<QPropertyAnimation> m_slide;
};
