#pragma once

#include "ZQRPlayerControlProtocols.h"
#include "classroom-window/tiles/ZQMWeak.h"
#include "platform/threading/ZQTimerSource.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class ZQRPlayerControlView;

// The transparent layer over the replay's video area: a loading animation in
// its middle and the control bar along its lower edge. The bar slides away
// 5 s after it was last needed and comes back on a press anywhere in the
// layer; presses in the layer never reach the video or the page beneath.
class ZQRPlayerContainerView : public QWidget, public ZQRPlayerControlProtocol {
    Q_OBJECT

public:
    static constexpr int HideDelayMs = 5000;
    static constexpr int SlideMs = 350;
    static constexpr qreal FirstBarHeight = 84;
    static constexpr qreal BarHeight = 50;

    explicit ZQRPlayerContainerView(QWidget* parent = nullptr,
                                    ZQTimerSource& timers = ZQTimerSource::system());

    void setDelegate(ZQMWeak<ZQRPlayerControlDelegate> delegate) { m_delegate = delegate; }
    ZQRPlayerControlDelegate* delegate() const { return m_delegate.get(); }

    // ZQRPlayerControlProtocol
    void refreshTime(const QString& current, const QString& end) override;
    void changeBtnState(uint state) override;
    void seekToPercent(double fraction) override;
    // Applied a turn of the event loop later, in order.
    void showBuffering(bool show) override;

    // The play button: the screen's answer sets the button's look.
    void btnActionClick();
    // As a press of the play button, and the bar comes into view.
    void playAutomatically();
    void delayHide();
    void hideControlAfter(qreal seconds);
    void showControlAfter(qreal seconds);
    void cancelHideBar();
    // The slides, a turn of the event loop later.
    void showControl();
    void hideControl();

    bool isShowing() const { return m_isShowing; }
    bool isHiding() const { return m_isHiding; }
    bool isShown() const { return m_isShown; }
    QLabel* imgAnimation() const { return m_imgAnimation; }
    ZQRPlayerControlView* playerControl() const { return m_playerControl; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a press anywhere in the layer does to the bar.
    void barRule();
    void slide(bool show);
    QRectF barFrame() const;
    void cancelDelayed();

    bool m_isShowing = false;
    bool m_isHiding = false;
    bool m_isShown = true;
    ZQMWeak<ZQRPlayerControlDelegate> m_delegate;
    QLabel* m_imgAnimation;
    ZQRPlayerControlView* m_playerControl;
    ZQTimerSource& m_timers;
    ZQTimerSource::TimerId m_delayed = 0;
    qreal m_barHeight = FirstBarHeight;
    QPointer<QPropertyAnimation> m_slide;
};
