/*
 * Reports moves, button releases and leaves of the view's window to a callback, through an event
 * filter on the whole application. It only observes: the filter returns false on every path, so
 * normal delivery goes on.
 */
#include "ZQMPointerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

ZQMPointerWatch::ZQMPointerWatch(QWidget* view, Moved moved)
    : QObject(view)
    , m_view(view)
    , m_moved(std::move(moved)) {
    // Moves reach the window before any widget in it: watching the window sees
    // them all, whatever lies on top.
    QCoreApplication::instance()->installEventFilter(this);
}

bool ZQMPointerWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The application filter also sees the copies sent on to widgets; keeping only the window's
    // own event reports each move once.
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::Leave) ||
        !watched->isWindowType() || !m_view)
        return false;
    const QWidget* top = m_view->window();
    if (!top || top->windowHandle() != static_cast<QWindow*>(watched))
        return false;
    if (type == QEvent::Leave) {
        m_moved(std::nullopt, QGuiApplication::mouseButtons());
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Points are given in the parent's coordinates, or in the view's own when it has no parent.
    const QWidget* reference = m_view->parentWidget() ? m_view->parentWidget() : m_view.data();
    m_moved(reference->mapFromGlobal(mouse->globalPosition()), mouse->buttons());
    return false;
}
