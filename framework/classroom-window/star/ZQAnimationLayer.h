#pragma once

#include "platform/threading/ZQTimerSource.h"

#include <QList>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

class ZQAnimationClock;

// The burst behind a flying star: a glowing ring that grows from the centre
// while its line thins to nothing, and small stars flying out from the
// centre for 1.3 s, starting 0.5 s in. Clipped to its bounds. The particles
// move by the animation clock and are drawn from a generator the caller may
// seed.
class ZQAnimationLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal ringLineWidth READ ringLineWidth WRITE setRingLineWidth)
    Q_PROPERTY(qreal ringScale READ ringScale WRITE setRingScale)

public:
    // Particles.
    static constexpr double BirthRate = 10;     // a second
    static constexpr double Velocity = 150;     // points a second
    static constexpr double VelocityRange = 40; // either way
    static constexpr double Scale = 1;
    static constexpr double ScaleRange = 0.4;
    static constexpr double ScaleSpeed = -0.6; // a second
    static constexpr double Lifetime = 2.5;
    static constexpr double LifetimeRange = 3.5;
    static constexpr int EmitterStartMs = 500;
    static constexpr int EmitterRunMs = 1300;
    static constexpr double EmitterRadius = 5; // an emitter 10 x 10, particles born on its outline

    struct Particle {
        QPointF position;
        QPointF velocity; // points a second
        double scale = 1;
        double age = 0; // seconds
        double lifetime = 0;
    };

    ZQAnimationLayer(ZQAnimationClock& clock, ZQTimerSource& timers, QWidget* parent = nullptr,
                     quint32 seed = QRandomGenerator::global()->generate());

    // The ring's path and the emitter's place for the current bounds.
    void refresh();
    // Plays the ring and schedules the emitter.
    void animationStart();
    void stopEmitter();

    qreal ringLineWidth() const { return m_lineWidth; }
    void setRingLineWidth(qreal width);
    qreal ringScale() const { return m_ringScale; }
    void setRingScale(qreal scale);
    const QPainterPath& ringPath() const { return m_ringPath; }
    QPointF emitterPosition() const { return m_emitterPosition; }
    bool isEmitting() const { return m_emitting; }
    const QList<Particle>& particles() const { return m_particles; }
    QParallelAnimationGroup* ringAnimation() const { return m_ringAnimation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startEmitter();
    bool stepParticles();
    double spread(double value, double range);

    ZQAnimationClock& m_clock;
    ZQTimerSource& m_timers;
    QRandomGenerator m_random;
    QPixmap m_particleImage;
    QPainterPath m_ringPath;
    QPointF m_emitterPosition;
    qreal m_lineWidth = 50;
    qreal m_ringScale = 1;
    QPointer<QParallelAnimationGroup> m_ringAnimation;
    bool m_emitting = false;
    bool m_emitterRemoved = false;
    qint64 m_lastFrame = 0;
    double m_birthDebt = 0;
    QList<Particle> m_particles;
};
