/*
 * Plays a star effect: a gradient ring that grows while its line thins, then a burst of small star
 * particles from around the centre. animationStart sets off the ring and two chained timers that
 * start and stop the emitter. While it runs, frames from the clock drive stepParticles, which
 * moves the shared particle list that paintEvent draws. Stopping is final: a layer emits once, and
 * a later start shows the ring alone.
 */
#include "ZQAnimationLayer.h"

#include "ZQGradientLayer.h"
#include "ui/ZQAnimationClock.h"
#include "ui/ZQControlHelpers.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPropertyAnimation>
#include <QtMath>

ZQAnimationLayer::ZQAnimationLayer(ZQAnimationClock& clock, ZQTimerSource& timers, QWidget* parent,
                                   quint32 seed)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(timers)
    , m_random(seed) {
    // Clicks pass through to whatever lies beneath the effect.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_particleImage = Math::imageByName(QStringLiteral("animation_Star_small"), ZQBundle::framework());
}

void ZQAnimationLayer::refresh() {
    const double w = width();
    const double h = height();
    // An ellipse inset 30: a circle in a square layer.
    m_ringPath = QPainterPath();
    // The path follows the size at the time of the call, so refresh has to run again after a
    // resize.
    m_ringPath.addRoundedRect(QRectF(30, 30, w - 60, h - 60), w * 0.5 - 30, h * 0.5 - 30);
    m_emitterPosition = QPointF(w * 0.5, h * 0.5);
    update();
}

void ZQAnimationLayer::setRingLineWidth(qreal width) {
    m_lineWidth = width;
    update();
}

void ZQAnimationLayer::setRingScale(qreal scale) {
    m_ringScale = scale;
    update();
}

void ZQAnimationLayer::animationStart() {
    refresh();
    auto* group = new QParallelAnimationGroup(this);
    // The animation finds its property by this string at run time, so the name must match the
    // declared property; a mismatch is not caught when compiling.
    auto* line = new QPropertyAnimation(this, "ringLineWidth", group);
    line->setStartValue(100.0);
    line->setEndValue(0.0);
    line->setDuration(800);
    auto* scale = new QPropertyAnimation(this, "ringScale", group);
    scale->setStartValue(0.0);
    scale->setEndValue(1.0);
    scale->setDuration(600);
    group->addAnimation(line);
    group->addAnimation(scale);
    m_ringAnimation = group;
    group->start();

    QPointer<ZQAnimationLayer> self(this);
    m_timers.start(this, EmitterStartMs, false, [self] {
        if (!self)
            return;
        self->startEmitter();
        // Starting this timer inside the first one's callback counts the run time from the
        // emitter's real start. The guarded pointer covers a layer deleted in between.
        self->m_timers.start(self, EmitterRunMs, false, [self] {
            if (self)
                self->stopEmitter();
        });
    });
}

void ZQAnimationLayer::startEmitter() {
    if (m_emitting || m_emitterRemoved)
        return;
    m_emitting = true;
    // Taking the time here keeps the wait before the emitter out of the first frame's step.
    m_lastFrame = m_clock.now();
    QPointer<ZQAnimationLayer> self(this);
    m_clock.runFrames(this, [self] { return self && self->stepParticles(); });
}

void ZQAnimationLayer::stopEmitter() {
    // The emitter leaves with every particle it made.
    m_emitting = false;
    m_emitterRemoved = true;
    m_particles.clear();
    update();
}

double ZQAnimationLayer::spread(double value, double range) {
    // The draw lies in [0, 1), so the result runs from value - range up to just below value +
    // range: 10 with range 4 and a draw of 0.75 gives 12.
    return value + (m_random.generateDouble() * 2 - 1) * range;
}

bool ZQAnimationLayer::stepParticles() {
    if (!m_emitting)
        return false;
    const qint64 now = m_clock.now();
    const double dt = qMax<qint64>(0, now - m_lastFrame) / 1000.0;
    m_lastFrame = now;
    // Existing particles move before new ones are born, so a newborn is first painted at its
    // starting point with age 0.
    for (Particle& particle : m_particles) {
        particle.age += dt;
        particle.position += particle.velocity * dt;
        particle.scale = qMax(0.0, particle.scale + ScaleSpeed * dt);
    }
    m_particles.removeIf([](const Particle& p) { return p.age >= p.lifetime || p.scale <= 0; });
    // Fractions of a particle carry over between frames, which keeps the rate independent of the
    // frame rate. At 50 a second, a 16 ms frame adds 0.8: none is born in the first, one in the
    // second, and 0.6 remains.
    m_birthDebt += BirthRate * dt;
    while (m_birthDebt >= 1) {
        m_birthDebt -= 1;
        const double angle = m_random.generateDouble() * 2 * M_PI;
        const QPointF direction(qCos(angle), qSin(angle));
        Particle particle;
        particle.position = m_emitterPosition + direction * EmitterRadius;
        particle.velocity = direction * spread(Velocity, VelocityRange);
        particle.scale = qMax(0.0, spread(Scale, ScaleRange));
        particle.lifetime = qMax(0.0, spread(Lifetime, LifetimeRange));
        if (particle.lifetime > 0)
            m_particles.append(particle);
    }
    update();
    return true;
}

void ZQAnimationLayer::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    if (m_lineWidth > 0 && m_ringScale > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(m_lineWidth);
        const QPainterPath ring = stroker.createStroke(m_ringPath);
        painter.save();
        const QPointF centre = QRectF(rect()).center();
        // Moving the centre to the origin and back makes the ring grow from the middle. The scale
        // also thins the line: at 300 ms a width of 62.5 at scale 0.5 shows as 31.25.
        painter.translate(centre);
        painter.scale(m_ringScale, m_ringScale);
        painter.translate(-centre);
        painter.setClipPath(ring, Qt::IntersectClip);
        ZQGradientLayer::drawInContext(painter, QRectF(rect()));
        // Without this the particles would be scaled and clipped to the ring as well.
        painter.restore();
    }
    if (m_particleImage.isNull())
        return;
    // The target size is in logical units while the source rectangle is in the pixmap's own
    // pixels, so a high-density image is not drawn too large.
    const QSizeF base = m_particleImage.deviceIndependentSize();
    for (const Particle& particle : m_particles) {
        const QSizeF size = base * particle.scale;
        painter.drawPixmap(QRectF(particle.position - QPointF(size.width() / 2, size.height() / 2), size),
                           m_particleImage, QRectF(m_particleImage.rect()));
    }
}
