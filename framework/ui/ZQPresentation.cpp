/*
 * Lays widgets over a host and keeps them on its frame. A holder object, made on the first
 * presentation and found again by name among the host's children, lists the presented widgets and
 * watches the host's events. Presenting reparents the widget to the host's window, then places,
 * shows and focuses it; dismissing takes it off the list, hides it and schedules its deletion.
 */
#include "ZQPresentation.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Presentation {

namespace {

const char* const HolderName = "zq_presentations";

// Lives as a child of the host, so the list ends with it; keeps what the host
// presents on the host's frame.
class Presentations : public QObject {
public:
    explicit Presentations(QWidget* host)
        : QObject(host)
        , m_host(host) {
        setObjectName(QLatin1String(HolderName));
        host->installEventFilter(this);
    }

    void place(QWidget* controller) const {
        QWidget* window = m_host->window();
        // The frame is in the window's coordinates, because the controller is the window's child:
        // a host at (20, 40) in its window gives a frame starting there.
        const QRect frame(m_host == window ? QPoint(0, 0) : m_host->mapTo(window, QPoint(0, 0)),
                          m_host->size());
        if (controller->geometry() != frame)
            controller->setGeometry(frame);
        controller->raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            for (const QPointer<QWidget>& controller : controllers)
                if (controller)
                    place(controller);
        // The event is passed on, so the host still handles its own resize or move.
        return QObject::eventFilter(watched, event);
    }

    QList<QPointer<QWidget>> controllers;

private:
    QWidget* m_host;
};

Presentations* findPresentations(const QWidget* host) {
    return host->findChild<Presentations*>(QLatin1String(HolderName), Qt::FindDirectChildrenOnly);
}

} // namespace

void presentAsModalWindow(QWidget* host, QWidget* controller) {
    if (!host || !controller)
        return;
    Presentations* holder = findPresentations(host);
    if (!holder)
        holder = new Presentations(host);
    // Entries turn null when a controller is destroyed without dismissController; they are dropped
    // here and skipped where the list is read.
    holder->controllers.removeIf([](const QPointer<QWidget>& presented) { return presented.isNull(); });
    holder->controllers.append(controller);
    controller->setParent(host->window(), Qt::Widget);
    holder->place(controller);
    // setParent() hides the widget, so it has to be shown again here.
    controller->show();
    controller->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> presentedControllers(const QWidget* host) {
    QList<QWidget*> presented;
    if (const Presentations* holder = host ? findPresentations(host) : nullptr)
        for (const QPointer<QWidget>& controller : holder->controllers)
            if (controller)
                presented.append(controller);
    return presented;
}

void dismissController(QWidget* host, QWidget* controller) {
    Presentations* holder = host && controller ? findPresentations(host) : nullptr;
    if (!holder)
        return;
    const qsizetype at = holder->controllers.indexOf(controller);
    if (at < 0)
        return;
    holder->controllers.removeAt(at);
    // Hiding takes it off the screen at once, while the object lives on until control returns to
    // the event loop.
    controller->hide();
    // The dismissal may come from inside the controller's own event handling.
    controller->deleteLater();
}

} // namespace Presentation
