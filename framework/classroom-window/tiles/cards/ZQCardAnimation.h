#pragma once

#include "classroom-window/tiles/ZQMHitTestable.h"
#include "platform/threading/ZQTimerSource.h"

#include <QUrl>
#include <QWidget>

class ZQMAnimatedImageView;

// The reward card over a video tile: a dark veil that plays the card's
// animated picture for three seconds after the latest card, then hides.
// Presses fall through to the tile beneath.
class ZQCardAnimation : public QWidget, public ZQMHitTestable {
    Q_OBJECT

public:
    static constexpr int ShowTimeMs = 3000;
    // The veil: red 19, green 22, blue 26 at half opacity.
    static QColor veil();

    explicit ZQCardAnimation(ZQTimerSource& timers, QWidget* parent = nullptr);
    ~ZQCardAnimation() override;

    ZQMAnimatedImageView* imgAnimation();

    // Shows the veil and plays the card (an empty URL shows the veil alone);
    // hides it all 3 seconds from now, whatever card came before.
    void showAnimationBy(const QUrl& url);
    void stopAnimation();
    // Stops the card and hides the veil a turn of the main loop later.
    void stopAniAndHidden();

    QWidget* hitTest(const QPointF& point) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQTimerSource& m_timers;
    ZQMAnimatedImageView* m_imgAnimation = nullptr;
    ZQTimerSource::TimerId m_hideTimer = 0;
};
