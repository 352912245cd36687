#pragma once

#include "ZQAnimationLayer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>

class ZQAnimationClock;

// The reward fly-in over the whole classroom window: a big star grows at a
// point with a burst of light and small stars, pulses, and flies in 3 s into
// a target rectangle, ending 20 points right of its centre at the target's
// width. When the flight stops, finished or not, the completion runs once and
// the view takes itself away.
class ZQMSendStarAniView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal starScale READ starScale WRITE setStarScale)
    Q_PROPERTY(QPointF starPosition READ starPosition WRITE setStarPosition)

public:
    static constexpr int DurationMs = 3000;
    static constexpr double StarSide = 200;
    static constexpr double BurstSide = 400;

    ZQMSendStarAniView(const QRectF& frame, ZQAnimationClock& clock, ZQTimerSource& timers,
                       QWidget* parent = nullptr, quint32 seed = QRandomGenerator::global()->generate());
    ~ZQMSendStarAniView() override;

    void showStarAnimationFromPoint(const QPointF& from, const QRectF& target,
                                    std::function<void()> completion);

    qreal starScale() const { return m_starScale; }
    void setStarScale(qreal scale);
    QPointF starPosition() const { return m_starPosition; }
    void setStarPosition(const QPointF& position);
    // The star's frame now: its side scaled, about its position.
    QRectF starFrame() const;
    QParallelAnimationGroup* animation() const { return m_group; }
    ZQAnimationLayer* animationLayer() const { return m_animationLayer; }

private:
    void animationDidStop();

    ZQAnimationClock& m_clock;
    ZQTimerSource& m_timers;
    quint32 m_seed;
    QPixmap m_starImage;
    QWidget* m_starLayer = nullptr;
    QPointer<ZQAnimationLayer> m_animationLayer;
    QPointer<QParallelAnimationGroup> m_group;
    qreal m_starScale = 0;
    QPointF m_starPosition;
    std::function<void()> m_completionBlock;
    bool m_stopped = false;
};
