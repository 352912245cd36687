/*
 * Moves a view in and out by animating its geometry. Each animation is a child of the view it
 * moves, so it cannot outlive it, and deletes itself when it stops. A view slid in is kept, while
 * one slid out is deleted at the end.
 */
#include "ZQMPresentationAnimator.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

void ZQMPresentationAnimator::animatePresentationOfViewController(QWidget* presented, QWidget* presenting) {
    if (!presented || !presenting || !presenting->window()->isVisible())
        return;
    const QRect bounds = presenting->rect();
    // A container of 1200 by 800 starts the view at y = 1200, wholly below the bottom edge at 800.
    const QRect start = bounds.translated(0, bounds.width());
    presented->setParent(presenting, Qt::Widget);
    presented->setGeometry(start);
    presented->show();
    presented->raise();
    QPointer<QWidget> view(presented);
    auto* slide = new QPropertyAnimation(presented, "geometry", presented);
    slide->setStartValue(start);
    slide->setEndValue(bounds);
    QObject::connect(slide, &QPropertyAnimation::finished, presented, [view, bounds] {
        if (view)
            view->setGeometry(bounds);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZQMPresentationAnimator::animateDismissalOfViewController(QWidget* presented, QWidget* presenting) {
    if (!presented || !presenting)
        return;
    const QRect bounds = presenting->rect();
    const QRect end = bounds.translated(0, bounds.width());
    QPointer<QWidget> view(presented);
    auto* slide = new QPropertyAnimation(presented, "geometry", presented);
    // Starts from where the view stands now, not from the full bounds.
    slide->setStartValue(presented->geometry());
    slide->setEndValue(end);
    QObject::connect(slide, &QPropertyAnimation::finished, presented, [view, end] {
        if (!view)
            return;
        view->setGeometry(end);
        view->hide();
        // Deferred, because the signal comes from an animation that the view owns.
        view->deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
